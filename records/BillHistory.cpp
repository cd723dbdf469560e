/*
 * Turns a bill's audit rows into the history window's text lines. Each row's time stamp, action
 * and column name are made readable, while the user and the values pass through unchanged.
 * Anything not recognised is shown as it is stored.
 */
#include "records/BillHistory.h"

#include "billing/TimeText.h"
#include "records/BillEdit.h"
#include "store/BillAudit.h"

#include <QDateTime>

namespace {

QString whenText(const QString& stamp) {
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return stamp;
    return timetext::shortDateText(at.date()) + QLatin1Char(' ') +
           timetext::timeOfDayText(at.time());
}

QString whatText(const QString& action) {
    if (action == billaudit::kEdit)
        return QStringLiteral("Edited");
    if (action == billaudit::kDelete)
        return QStringLiteral("Deleted");
    if (action == billaudit::kRestore)
        return QStringLiteral("Restored");
    return action;
}

// The editing window names each field after its column: txtCash is Cash.
QString fieldCaption(const QString& column) {
    for (const billedit::FieldInfo& field : billedit::kFields) {
        // mid(3) drops the txt prefix, so the column PackageDiscount matches txtPackageDiscount
        // and shows as Package Discount.
        if (QLatin1String(field.objectName).mid(3) == column)
            return QString::fromLatin1(field.caption);
    }
    return column;
}

} // namespace

namespace billhistory {

const QStringList& headers() {
    static const QStringList names = {QStringLiteral("When"),      QStringLiteral("Who"),
                                      QStringLiteral("What"),      QStringLiteral("Field"),
                                      QStringLiteral("Old Value"), QStringLiteral("New Value")};
    return names;
}

std::vector<QStringList> lines(Database& db, qint64 billNo) {
    std::vector<QStringList> found;
    // A row with an empty field name gets an empty Field cell. For every other row, fieldCaption
    // scans the 21 entries.
    for (const BillAuditRow& row : billaudit::history(db, billNo))
        found.push_back({whenText(row.ChangedAt), row.ChangedBy, whatText(row.Action),
                         row.Field.isEmpty() ? QString() : fieldCaption(row.Field), row.OldValue,
                         row.NewValue});
    return found;
}

} // namespace billhistory

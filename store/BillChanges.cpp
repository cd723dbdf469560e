/*
 * Carries out edits, deletions and restores of stored bills, each inside one transaction together
 * with its audit rows and shift records. An edit walks kFields, reading each field of the stored
 * and the edited bill as text (amounts formatted), so the change test and the logged values agree.
 * A delete or a restore moves the whole row between tblBills and tblBillsDeleted with move(), then
 * logs one audit row without a field. Rights are checked before the transaction opens.
 */
#include "store/BillChanges.h"

#include "billing/Amounts.h"
#include "store/BillAudit.h"
#include "store/Shifts.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "store/UserRights.h"

namespace {

// A bill's fields after BillNo, in column order; each is a text or an amount.
struct Field {
    // Used as the audit row's Field text.
    const char* column;
    // Each entry sets exactly one of text and amount; textOf reads amount only when text is null.
    QString BillRecord::*text;
    double BillRecord::*amount;
};
// Twenty entries: every BillRecord field but BillNo, which selects the bill and is never edited.
const Field kFields[] = {{"Cashier", &BillRecord::Cashier, nullptr},
                         {"CustomerName", &BillRecord::CustomerName, nullptr},
                         {"BillDate", &BillRecord::BillDate, nullptr},
                         {"BillTime", &BillRecord::BillTime, nullptr},
                         {"ComputerNo", &BillRecord::ComputerNo, nullptr},
                         {"Package", &BillRecord::Package, nullptr},
                         {"ChargeH", nullptr, &BillRecord::ChargeH},
                         {"StartTime", &BillRecord::StartTime, nullptr},
                         {"EndTime", &BillRecord::EndTime, nullptr},
                         {"UsageTime", &BillRecord::UsageTime, nullptr},
                         {"Charge", nullptr, &BillRecord::Charge},
                         {"PackageDiscount", nullptr, &BillRecord::PackageDiscount},
                         {"PackageCharge", nullptr, &BillRecord::PackageCharge},
                         {"OtherPurchases", nullptr, &BillRecord::OtherPurchases},
                         {"Total", nullptr, &BillRecord::Total},
                         {"Discount", nullptr, &BillRecord::Discount},
                         {"SubTotal", nullptr, &BillRecord::SubTotal},
                         {"Cash", nullptr, &BillRecord::Cash},
                         {"Balance", nullptr, &BillRecord::Balance},
                         {"Reference", &BillRecord::Reference, nullptr}};

QString textOf(const BillRecord& record, const Field& field) {
    // Amounts go through formatAmount, so two doubles that format alike count as unchanged.
    return field.text ? record.*field.text : money::formatAmount(record.*field.amount);
}

// Field, OldValue and NewValue stay empty, as a delete or restore row needs; edit fills them
// afterwards.
BillAuditRow stamp(qint64 billNo, const QString& action, const Session& session,
                   const QDateTime& at) {
    BillAuditRow row;
    row.BillNo = billNo;
    row.ChangedAt = billaudit::stampText(at);
    row.ChangedBy = session.userName;
    row.Action = action;
    return row;
}

// Copies the bill from one table to the other and drops it from the first; false when the first
// does not hold it.
bool move(Database& db, qint64 billNo, const char* from, const char* to) {
    // BillDay and ShiftNo ride along beyond kColumns, so the moved row keeps them; both tables
    // need these columns.
    const QByteArray columns = QByteArray(bills::kColumns) + ", BillDay, ShiftNo";
    const QByteArray copySql = "INSERT INTO " + QByteArray(to) + " (" + columns + ") SELECT " +
                               columns + " FROM " + from + " WHERE BillNo = ?";
    Statement copy(db, copySql.constData());
    copy.bind(1, billNo).run();
    // No row copied means the bill is not in `from`; nothing has been deleted at this point.
    if (copy.changes() == 0)
        return false;
    const QByteArray dropSql = "DELETE FROM " + QByteArray(from) + " WHERE BillNo = ?";
    Statement drop(db, dropSql.constData());
    drop.bind(1, billNo).run();
    return true;
}

} // namespace

namespace billchanges {

Outcome edit(Database& db, const BillRecord& edited, const Session& session, const QDateTime& at) {
    if (!userrights::allowed(db, session, UserRight::EditBills))
        return Outcome::NotAllowed;
    Transaction transaction(db);
    const auto stored = bills::find(db, edited.BillNo);
    if (!stored)
        return Outcome::NotFound;
    // Starts as the edited bill; amounts whose text did not change are put back to their stored
    // doubles below.
    BillRecord record = edited;
    std::vector<BillAuditRow> changes;
    for (const Field& field : kFields) {
        const QString before = textOf(*stored, field);
        const QString after = textOf(edited, field);
        if (before == after) {
            // 0.1 + 0.2 shown as 0.3 and stored back stays the number it was.
            if (field.amount)
                record.*field.amount = (*stored).*field.amount;
            continue;
        }
        BillAuditRow row = stamp(edited.BillNo, billaudit::kEdit, session, at);
        row.Field = QString::fromLatin1(field.column);
        row.OldValue = before;
        row.NewValue = after;
        changes.push_back(std::move(row));
    }
    // Returns before any write and without committing.
    if (changes.empty())
        return Outcome::Unchanged;
    // Rewrites all twenty fields at once; the audit rows follow in kFields order.
    bills::update(db, record);
    QStringList fields;
    for (const BillAuditRow& row : changes) {
        billaudit::add(db, row);
        fields << row.Field;
    }
    // Receives both versions and the changed columns, e.g. "Cash, Balance" when only those two
    // differ.
    shifts::recordEdit(db, session, *stored, record, fields.join(QStringLiteral(", ")), at);
    transaction.commit();
    return Outcome::Done;
}

Outcome remove(Database& db, qint64 billNo, const Session& session, const QDateTime& at) {
    if (!userrights::allowed(db, session, UserRight::DeleteBills))
        return Outcome::NotAllowed;
    Transaction transaction(db);
    // Runs while the bill is still in tblBills; a NotFound below then returns without reaching
    // commit.
    shifts::recordDelete(db, session, billNo, at);
    if (!move(db, billNo, "tblBills", "tblBillsDeleted"))
        return Outcome::NotFound;
    billaudit::add(db, stamp(billNo, billaudit::kDelete, session, at));
    transaction.commit();
    return Outcome::Done;
}

Outcome restore(Database& db, qint64 billNo, const Session& session, const QDateTime& at) {
    // Restore checks the administrator flag instead of a user right.
    if (!session.isAdministrator)
        return Outcome::NotAllowed;
    Transaction transaction(db);
    if (!move(db, billNo, "tblBillsDeleted", "tblBills"))
        return Outcome::NotFound;
    // Runs after the move, once the bill is back in tblBills.
    shifts::recordRestore(db, session, billNo, at);
    billaudit::add(db, stamp(billNo, billaudit::kRestore, session, at));
    transaction.commit();
    return Outcome::Done;
}

bool isDeleted(Database& db, qint64 billNo) {
    // True when any row with that number is kept aside.
    Statement query(db, "SELECT 1 FROM tblBillsDeleted WHERE BillNo = ?");
    query.bind(1, billNo);
    return query.next();
}

} // namespace billchanges

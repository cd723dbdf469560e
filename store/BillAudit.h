#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class Database;

// One thing done to a stored bill: who did it, when, and for an edit one changed field with its
// value before and after (one row per changed field). A delete or a restore has no field.
struct BillAuditRow {
    qint64 BillNo = 0;
    // "yyyy-MM-dd HH:mm:ss", the till's local time: sorts as it reads, whatever the locale.
    QString ChangedAt;
    QString ChangedBy;
    QString Action;
    QString Field;
    QString OldValue;
    QString NewValue;

    bool operator==(const BillAuditRow&) const = default;
};

namespace billaudit {

inline const QString kEdit = QStringLiteral("Edit");
inline const QString kDelete = QStringLiteral("Delete");
inline const QString kRestore = QStringLiteral("Restore");

// The audit trail and the table that keeps deleted bills (same fields as tblBills, so the log
// can list both, and a restore puts the row back as it was). For a file without either.
void createTables(Database& db);

QString stampText(const QDateTime& at);
void add(Database& db, const BillAuditRow& row);
// The bill's rows, oldest first.
std::vector<BillAuditRow> history(Database& db, qint64 billNo);

} // namespace billaudit

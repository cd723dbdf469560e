/*
 * Creates and uses the tables for deleted bills and the bill change history. createTables makes
 * tblBillsDeleted, with an index on each field a search may ask for, and tblBillAudit, with an
 * index on BillNo. add appends one change row, and history returns all the rows for one bill.
 * Every statement goes through Database and Statement.
 */
#include "store/BillAudit.h"

#include "store/Database.h"
#include "store/Statement.h"

namespace {
// The fields a search may ask of a deleted bill, indexed as on tblBills.
const char* const kSearchedFields[][2] = {{"idxDeletedCashier", "Cashier"},
                                          {"idxDeletedCustomer", "CustomerName"},
                                          {"idxDeletedDate", "BillDate"},
                                          {"idxDeletedComputer", "ComputerNo"},
                                          {"idxDeletedPackage", "Package"}};
} // namespace

namespace billaudit {

void createTables(Database& db) {
    // These are plain CREATE statements, so this must run only on a file that does not yet have
    // these tables.
    db.execute("CREATE TABLE tblBillsDeleted ("
               " BillNo INTEGER PRIMARY KEY, Cashier TEXT COLLATE NOCASE,"
               " CustomerName TEXT COLLATE NOCASE, BillDate TEXT, BillTime TEXT,"
               " ComputerNo TEXT COLLATE NOCASE, Package TEXT COLLATE NOCASE, ChargeH REAL,"
               " StartTime TEXT, EndTime TEXT, UsageTime TEXT, Charge REAL, PackageDiscount REAL,"
               " PackageCharge REAL, OtherPurchases REAL, Total REAL, Discount REAL,"
               " SubTotal REAL, Cash REAL, Balance REAL, Reference TEXT)");
    // Each pair gives one index. For example, the first makes "CREATE INDEX idxDeletedCashier ON
    // tblBillsDeleted (Cashier)".
    for (const auto& index : kSearchedFields)
        db.execute(
            (QByteArray("CREATE INDEX ") + index[0] + " ON tblBillsDeleted (" + index[1] + ")")
                .constData());
    db.execute("CREATE TABLE tblBillAudit ("
               " ID INTEGER PRIMARY KEY, BillNo INTEGER NOT NULL, ChangedAt TEXT NOT NULL,"
               " ChangedBy TEXT NOT NULL, Action TEXT NOT NULL, Field TEXT, OldValue TEXT,"
               " NewValue TEXT)");
    db.execute("CREATE INDEX idxBillAuditBill ON tblBillAudit (BillNo)");
}

// Zero-padded, largest unit first, so the stamps sort as text in the same order as the times they
// mark.
QString stampText(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void add(Database& db, const BillAuditRow& row) {
    Statement insert(db, "INSERT INTO tblBillAudit (BillNo, ChangedAt, ChangedBy, Action, Field,"
                         " OldValue, NewValue) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // A delete or a restore names no field: NULL, not an empty text.
    const auto orNull = [](const QString& text) { return text.isNull() ? QVariant() : text; };
    insert.bind(1, row.BillNo)
        .bind(2, row.ChangedAt)
        .bind(3, row.ChangedBy)
        .bind(4, row.Action)
        .bind(5, orNull(row.Field))
        .bind(6, orNull(row.OldValue))
        .bind(7, orNull(row.NewValue));
    insert.run();
}

// Returns one bill's rows ordered by ID; a bill with no history gives an empty vector.
std::vector<BillAuditRow> history(Database& db, qint64 billNo) {
    Statement query(db, "SELECT BillNo, ChangedAt, ChangedBy, Action, Field, OldValue, NewValue"
                        " FROM tblBillAudit WHERE BillNo = ? ORDER BY ID");
    query.bind(1, billNo);
    std::vector<BillAuditRow> rows;
    // The columns are read in the order the BillAuditRow fields are initialised, matching the
    // SELECT list.
    while (query.next())
        rows.push_back({query.integer(0), query.text(1), query.text(2), query.text(3),
                        query.text(4), query.text(5), query.text(6)});
    return rows;
}

} // namespace billaudit

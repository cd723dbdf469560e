/*
 * Queries behind the desk's running-usage list and the start of a usage, each a single statement
 * on tblNow, tblPackages or tblComputers. page reads the list in slices keyed by ID, and
 * claimComputer turns a computer from available to busy in one conditional update.
 */
#include "store/UsageStore.h"

#include "store/Statement.h"

namespace {
bool anyRow(Database& db, const char* sql) {
    Statement query(db, sql);
    return query.next();
}
} // namespace

namespace usagestore {

qint64 count(Database& db) {
    Statement query(db, "SELECT COUNT(*) FROM tblNow");
    // COUNT(*) yields a row even for an empty table, so the 0 is only a fallback.
    return query.next() ? query.integer(0) : 0;
}

// Keyset paging: pass 0 first, then the last ID of the previous page. With limit 50 and IDs 1 to
// 120, three calls return 50, 50 and 20 rows.
QList<UsageRecord> page(Database& db, qint64 afterId, int limit) {
    Statement query(db, "SELECT ID, CustomerName, ComputerNo, Package, UsageFrom, LimitMinutes"
                        " FROM tblNow WHERE ID > ? ORDER BY ID LIMIT ?");
    query.bind(1, afterId).bind(2, qint64(limit));
    QList<UsageRecord> result;
    while (query.next()) {
        result.append(
            {query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4)});
        // A NULL limit leaves LimitMinutes empty, which marks an open usage.
        if (!query.isNull(5))
            result.last().LimitMinutes = query.integer(5);
    }
    return result;
}

bool anyPackage(Database& db) {
    return anyRow(db, "SELECT ID FROM tblPackages LIMIT 1");
}

bool anyComputer(Database& db) {
    return anyRow(db, "SELECT ComputerNo FROM tblComputers LIMIT 1");
}

bool anyAvailableComputer(Database& db) {
    return anyRow(db, "SELECT ComputerNo FROM tblComputers WHERE ComputerStatus = '1' LIMIT 1");
}

// Putting the status test inside the UPDATE makes the check and the claim one step. If two tills
// claim the same computer, only one of them sees a changed row.
bool claimComputer(Database& db, const QString& computerNo) {
    Statement update(db, "UPDATE tblComputers SET ComputerStatus = '0'"
                         " WHERE ComputerNo = ? AND ComputerStatus = '1'");
    update.bind(1, computerNo).run();
    return update.changes() > 0;
}

} // namespace usagestore

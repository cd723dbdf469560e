/*
 * Works on the single tblClac row with ID '1' that holds the shop's counters. Setters overwrite
 * one counter, while the take functions raise a counter in the database and read the raised value
 * back.
 */
#include "store/Counters.h"

#include "store/Statement.h"

namespace {
// True only when a row was updated, so a missing counter row gives false rather than passing
// silently.
bool setCounter(Database& db, const char* sql, qint64 value) {
    Statement update(db, sql);
    update.bind(1, value).run();
    return update.changes() > 0;
}

// Raising first locks the record until the transaction ends; the read then sees this till's own
// number, whichever till went before.
std::optional<qint64> take(Database& db, const char* raise, const char* read) {
    Statement update(db, raise);
    update.run();
    // No row changed means the counter record is missing, so there is nothing to read back.
    if (update.changes() == 0)
        return std::nullopt;
    Statement query(db, read);
    if (!query.next())
        return std::nullopt;
    // With NowNo at 41, the update makes it 42 and 42 is returned, the number this call issues.
    return query.integer(0);
}
} // namespace

namespace counters {

std::optional<CounterRecord> load(Database& db) {
    Statement query(db, "SELECT NowNo, BillNo, Package FROM tblClac WHERE ID = '1'");
    if (!query.next())
        return std::nullopt;
    return CounterRecord{query.integer(0), query.integer(1), query.integer(2)};
}

bool setNowNo(Database& db, qint64 value) {
    return setCounter(db, "UPDATE tblClac SET NowNo = ? WHERE ID = '1'", value);
}

bool setBillNo(Database& db, qint64 value) {
    return setCounter(db, "UPDATE tblClac SET BillNo = ? WHERE ID = '1'", value);
}

bool setPackage(Database& db, qint64 value) {
    return setCounter(db, "UPDATE tblClac SET Package = ? WHERE ID = '1'", value);
}

std::optional<qint64> takeNowNo(Database& db) {
    return take(db, "UPDATE tblClac SET NowNo = NowNo + 1 WHERE ID = '1'",
                "SELECT NowNo FROM tblClac WHERE ID = '1'");
}

std::optional<qint64> takeBillNo(Database& db) {
    return take(db, "UPDATE tblClac SET BillNo = BillNo + 1 WHERE ID = '1'",
                "SELECT BillNo FROM tblClac WHERE ID = '1'");
}

} // namespace counters

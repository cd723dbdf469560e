#include "store/Counters.h"

#include "store/Statement.h"

namespace {
bool setCounter(Database& db, const char* sql, qint64 value) {
    Statement update(db, sql);
    update.bind(1, value).run();
    return update.changes() > 0;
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

} // namespace counters

#pragma once

#include <QtGlobal>
#include <optional>

class Database;

// The tblClac record: each counter holds the last number issued.
struct CounterRecord {
    qint64 NowNo = 0;
    qint64 BillNo = 0;
    qint64 Package = 0;
};

namespace counters {
std::optional<CounterRecord> load(Database& db);
// Each returns false when the counter record is missing.
bool setNowNo(Database& db, qint64 value);
bool setBillNo(Database& db, qint64 value);
bool setPackage(Database& db, qint64 value);
// Issues the next usage or bill number inside the caller's transaction. The counter is raised in
// the database, so tills sharing it never issue one number twice, and a transaction that rolls
// back gives its number back. Empty when the counter record is missing.
std::optional<qint64> takeNowNo(Database& db);
std::optional<qint64> takeBillNo(Database& db);
} // namespace counters

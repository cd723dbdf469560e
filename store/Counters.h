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
} // namespace counters

#pragma once

#include <QtGlobal>
#include <functional>

class Database;
struct BillRecord;

namespace billbatch {
// Stores `count` bills in one transaction, each filled in by `fill(i, record)` for i from 0;
// for seeding large shops quickly (one prepared statement for all rows).
void insert(Database& db, qint64 count, const std::function<void(qint64, BillRecord&)>& fill);
} // namespace billbatch

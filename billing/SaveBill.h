#pragma once

#include "billing/BillTexts.h"

#include <QString>
#include <functional>

class Database;

namespace billsave {

enum class Result { Saved, CounterMissing };

// Stores the bill, ends its usage, frees its computer, adds it to the totals of `statusDate` and
// sets the bill counter, all in one transaction. CounterMissing: the tblClac record is gone and
// nothing was stored. Any database failure throws StoreError, again with nothing stored.
// `progress` hears 20, 30, 40 as the writes go and 50 once they are durable.
Result store(Database& db, const BillTexts& bill, qint64 usageId, const QString& statusDate,
             const std::function<void(int)>& progress = {});

} // namespace billsave

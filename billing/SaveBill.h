#pragma once

#include "billing/BillTexts.h"
#include "store/Session.h"

#include <QString>
#include <functional>

class Database;

namespace billsave {

enum class Result { Saved, CounterMissing, UsageGone, NotAllowed };

// How far a save has come, for the checkout window's progress bar.
inline constexpr int kChecked = 10;
inline constexpr int kBillWritten = 20;
inline constexpr int kUsageEnded = 30;
inline constexpr int kTotalsAdded = 40;
inline constexpr int kDurable = 50;

// Stores the bill under the next number of the bill counter, ends its usage, frees its computer
// and adds it to the totals of `statusDate`, all in one transaction; `savedBillNo` gets the
// number, which is the one the window showed unless another till saved a bill meanwhile.
// CounterMissing: the tblClac record is gone; UsageGone: the usage was checked out or cancelled
// at another till; NotAllowed: the bill's discount is above the shop's limit and the session's
// account may not give that. Either way nothing was stored. Any database failure throws StoreError,
// again with nothing stored. `progress` hears kBillWritten, kUsageEnded, kTotalsAdded as the writes
// go and kDurable once they are.
Result store(Database& db, const Session& session, const BillTexts& bill, qint64 usageId,
             const QString& statusDate, const std::function<void(int)>& progress = {},
             qint64* savedBillNo = nullptr);

} // namespace billsave

/*
 * Stores a checked-out bill. store checks the bill's discount against the limit as stored now and
 * the session's rights, then hands storeOnce to retryingConflicts. storeOnce takes the next bill
 * number and inserts the bill. It then records the sale, removes the usage, sets the computer's
 * status and adds to the day's totals, all under one Transaction committed last.
 */
#include "billing/SaveBill.h"

#include "store/Session.h"

#include "store/Bills.h"
#include "store/Clock.h"
#include "store/Computers.h"
#include "store/Counters.h"
#include "store/DayTotals.h"
#include "store/Retry.h"
#include "store/Settings.h"
#include "store/Shifts.h"
#include "store/ShopSettings.h"
#include "store/Transaction.h"
#include "store/Usages.h"
#include "store/UserRights.h"

namespace billsave {

namespace {
Result storeOnce(Database& db, const Session& session, const BillTexts& bill, qint64 usageId,
                 const QString& statusDate, const std::function<void(int)>& progress,
                 qint64* savedBillNo) {
    const auto report = [&](int value) {
        if (progress)
            progress(value);
    };
    BillRecord record = toBillRecord(bill);

    // Every write below runs in this transaction; the early returns leave it uncommitted.
    Transaction transaction(db);
    const std::optional<qint64> billNo = counters::takeBillNo(db);
    if (!billNo)
        return Result::CounterMissing;
    record.BillNo = *billNo;
    bills::insert(db, record);
    shifts::recordSale(db, session, record, Clock::current().now());
    report(kBillWritten);
    // Zero rows means another till already checked out or cancelled the usage.
    if (usages::remove(db, usageId) == 0)
        return Result::UsageGone; // rolled back with everything above
    // A computer deleted while the usage ran has nothing left to free.
    computers::setStatus(db, bill.ComputerNo, QStringLiteral("1"));
    report(kUsageEnded);
    DayTotalsRecord day;
    day.StatusDate = statusDate;
    day.PackageNetCharge = record.Charge;
    day.PackageDiscount = record.PackageDiscount;
    day.PackageTotal = record.PackageCharge;
    day.OtherPurchases = record.OtherPurchases;
    day.NetTotal = record.Total;
    day.Discount = record.Discount;
    day.SubTotal = record.SubTotal;
    daytotals::addBill(db, day);
    report(kTotalsAdded);
    transaction.commit();
    // Written only after the commit, so an attempt that fails or returns early leaves it
    // untouched.
    if (savedBillNo)
        *savedBillNo = record.BillNo;
    report(kDurable);
    return Result::Saved;
}

// The limit as stored now, so a limit lowered at another till holds at once.
bool discountAllowed(Database& db, const Session& session, const BillTexts& bill) {
    const BillRecord record = toBillRecord(bill);
    const std::optional<SettingsRecord> stored = settings::load(db);
    const std::optional<ShopSettings> shop = stored ? shopsettings::from(*stored) : std::nullopt;
    // With no readable settings, the limit is 100 percent.
    const int limit = shop ? shop->discountLimitPercent : 100;
    return shopsettings::discountWithinLimit(record.Discount, record.Total, limit) ||
           userrights::allowed(db, session, UserRight::DiscountAboveLimit);
}

} // namespace

Result store(Database& db, const Session& session, const BillTexts& bill, qint64 usageId,
             const QString& statusDate, const std::function<void(int)>& progress,
             qint64* savedBillNo) {
    // Checked once, before any attempt; a refused discount stores nothing.
    if (!discountAllowed(db, session, bill))
        return Result::NotAllowed;
    // Each call of storeOnce builds its own record, transaction and bill number.
    return retryingConflicts(
        [&] { return storeOnce(db, session, bill, usageId, statusDate, progress, savedBillNo); });
}

} // namespace billsave

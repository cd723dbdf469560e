/*
 * Builds the opening of checkout for one usage. It reads the bill counter, fills the bill's
 * descriptive texts from the usage and from `now`, then looks up the package and works out the
 * usage time. It stops with an outcome at the first step that fails, keeping the texts filled so
 * far.
 */
#include "billing/CheckoutOpening.h"

#include "billing/ChargeAtMoment.h"
#include "billing/TimeText.h"
#include "store/Counters.h"
#include "store/Packages.h"
#include "store/Usages.h"

namespace checkout {

Opening open(Database& db, const UsageRecord& usage, const QString& cashier, const QDateTime& now) {
    Opening opening;
    const std::optional<CounterRecord> counter = counters::load(db);
    if (!counter) {
        opening.outcome = Opening::Outcome::CounterMissing;
        return opening;
    }
    BillTexts& bill = opening.bill;
    // The bill is numbered one past the stored counter, e.g. a counter of 41 gives "42".
    bill.BillNo = QString::number(counter->BillNo + 1);
    bill.Cashier = cashier;
    bill.CustomerName = usage.CustomerName;
    bill.BillDate = timetext::shortDateText(now.date());
    bill.BillTime = timetext::timeOfDayText(now.time());
    bill.ComputerNo = usage.ComputerNo;
    bill.Package = usage.Package;
    bill.StartTime = usage.UsageFrom;
    // usageTimeAt formats now.time() in the same way, so the usage time measured below ends at
    // exactly this text.
    bill.EndTime = bill.BillTime;

    const std::optional<PackageRecord> package = packages::find(db, usage.Package);
    if (!package) {
        opening.outcome = Opening::Outcome::PackageDeleted;
        return opening;
    }
    const PackagePrice price = priceOf(*package);
    bill.ChargeH = price.chargePerHour;
    opening.packageDiscountPercent = price.discountPercent;

    const std::optional<UsageTime> time = usageTimeAt(bill.StartTime, now);
    if (!time) {
        opening.outcome = Opening::Outcome::StartTimeUnreadable;
        return opening;
    }
    bill.UsageTime = time->text;
    opening.usageMinutes = time->minutes;
    return opening;
}

} // namespace checkout

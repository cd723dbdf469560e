#include "billing/CheckoutOpening.h"

#include "billing/Amounts.h"
#include "billing/TimeText.h"
#include "billing/UsageTime.h"
#include "store/Counters.h"
#include "store/Packages.h"
#include "store/Usages.h"

#include <limits>

namespace {
qint16 percentOf(const QString& text) {
    if (const std::optional<qint16> whole = money::leadingInt16(text))
        return *whole;
    return money::readAmount(text) < 0 ? std::numeric_limits<qint16>::min()
                                       : std::numeric_limits<qint16>::max();
}
} // namespace

namespace checkout {

Opening open(Database& db, const UsageRecord& usage, const QString& cashier, const QDateTime& now) {
    Opening opening;
    const std::optional<CounterRecord> counter = counters::load(db);
    if (!counter) {
        opening.outcome = Opening::Outcome::CounterMissing;
        return opening;
    }
    BillTexts& bill = opening.bill;
    bill.BillNo = QString::number(counter->BillNo + 1);
    bill.Cashier = cashier;
    bill.CustomerName = usage.CustomerName;
    bill.BillDate = timetext::shortDateText(now.date());
    bill.BillTime = timetext::timeOfDayText(now.time());
    bill.ComputerNo = usage.ComputerNo;
    bill.Package = usage.Package;
    bill.StartTime = usage.UsageFrom;
    bill.EndTime = bill.BillTime;

    const std::optional<PackageRecord> package = packages::find(db, usage.Package);
    if (!package) {
        opening.outcome = Opening::Outcome::PackageDeleted;
        return opening;
    }
    bill.ChargeH = package->Charge;
    opening.packageDiscountPercent = percentOf(package->PackageDiscount);

    const std::optional<UsageTime> time = CalcUsageTime(bill.StartTime, bill.EndTime);
    if (!time) {
        opening.outcome = Opening::Outcome::StartTimeUnreadable;
        return opening;
    }
    bill.UsageTime = time->text;
    opening.usageMinutes = time->minutes;
    return opening;
}

} // namespace checkout

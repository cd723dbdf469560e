/*
 * Works out what a running usage costs at one moment, using the steps checkout opens with. priceOf
 * reads a package's hourly charge and its whole discount percent. usageTimeAt measures from the
 * stored start to the moment's time-of-day text. chargeAt feeds both into a CheckoutSheet and
 * takes the sub total it shows.
 */
#include "billing/ChargeAtMoment.h"

#include "billing/Amounts.h"
#include "billing/CheckoutCalculation.h"
#include "billing/TimeText.h"
#include "store/Packages.h"
#include "store/ShopSettings.h"

#include <limits>

namespace checkout {

PackagePrice priceOf(const PackageRecord& package) {
    const QString& text = package.PackageDiscount;
    qint16 percent = 0;
    // A percent outside 16 bits is held at the bound on its side: "40000" gives 32767 and "-40000"
    // gives -32768. Text with no leading number reads 0 and passes here.
    if (const std::optional<qint16> whole = money::leadingInt16(text))
        percent = *whole;
    else
        percent = money::readAmount(text) < 0 ? std::numeric_limits<qint16>::min()
                                              : std::numeric_limits<qint16>::max();
    return {package.Charge, percent};
}

// The end time goes through its text, as the bill stores it: seconds count as checkout counts
// them.
std::optional<UsageTime> usageTimeAt(const QString& startTime, const QDateTime& now) {
    return CalcUsageTime(startTime, timetext::timeOfDayText(now.time()));
}

std::optional<ChargeSoFar> chargeAt(const QString& startTime, const PackagePrice& price,
                                    const ShopSettings& settings, const QDateTime& now) {
    std::optional<UsageTime> time = usageTimeAt(startTime, now);
    if (!time)
        return std::nullopt;
    CheckoutSheet sheet(settings.roundPlaces);
    sheet.open(price.chargePerHour, time->minutes, price.discountPercent, settings.discountPercent);
    return ChargeSoFar{std::move(*time), sheet.text(Amount::SubTotal)};
}

} // namespace checkout

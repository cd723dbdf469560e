/*
 * Looks up the day's stored totals under the day's short date text and formats each amount for
 * display. When no totals are stored for that day, all eight figures read "0".
 */
#include "records/DayReport.h"

#include "billing/Amounts.h"
#include "billing/TimeText.h"
#include "store/DayTotals.h"

DayReport dayReport(Database& db, const QDate& day) {
    const auto totals = daytotals::find(db, timetext::shortDateText(day));
    if (!totals) {
        const QString zero = QStringLiteral("0");
        return {zero, zero, zero, zero, zero, zero, zero, zero};
    }
    return {
        QString::number(totals->Customers),           money::formatAmount(totals->PackageNetCharge),
        money::formatAmount(totals->PackageDiscount), money::formatAmount(totals->PackageTotal),
        money::formatAmount(totals->OtherPurchases),  money::formatAmount(totals->NetTotal),
        money::formatAmount(totals->Discount),        money::formatAmount(totals->SubTotal)};
}

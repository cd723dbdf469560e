/*
 * Keeps the process-wide Globals in a function-local static made on first use, and fills its
 * cached settings only after both numbers pass their checks.
 */
#include "store/Globals.h"

#include "billing/Amounts.h"
#include "store/Settings.h"

#include <limits>

Globals& globals() {
    static Globals instance;
    return instance;
}

bool cacheSettings(const SettingsRecord& record) {
    const double roundPrice = money::roundHalfEven(record.RoundPrice);
    const std::optional<qint16> discount = money::leadingInt16(record.Discount);
    // Both checks come before any field is written, so a refused record leaves all four cached
    // values as they were.
    if (!discount || roundPrice < std::numeric_limits<qint32>::min() ||
        roundPrice > std::numeric_limits<qint32>::max())
        return false;
    Globals& g = globals();
    g.CachedShopName = record.Shopname;
    g.CachedCurrencyUnit = record.CurrencyUnit;
    g.CachedRoundPrice = static_cast<qint32>(roundPrice);
    g.CachedDiscount = *discount;
    return true;
}

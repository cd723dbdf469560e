#include "store/ShopSettings.h"

#include "billing/Amounts.h"
#include "store/Settings.h"

#include <algorithm>
#include <limits>

namespace shopsettings {

std::optional<ShopSettings> from(const SettingsRecord& record) {
    const double roundPlaces = money::roundHalfEven(record.RoundPrice);
    const std::optional<qint16> discount = money::leadingInt16(record.Discount);
    if (!discount || !(roundPlaces >= std::numeric_limits<qint32>::min()) ||
        !(roundPlaces <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    ShopSettings settings;
    settings.shopName = record.Shopname;
    settings.tp = record.TP;
    settings.address1 = record.Address1;
    settings.address2 = record.Address2;
    settings.currencyUnit = record.CurrencyUnit;
    settings.billFooter1 = record.BillFooter1;
    settings.billFooter2 = record.BillFooter2;
    settings.roundPlaces = static_cast<qint32>(roundPlaces);
    settings.discountPercent = *discount;
    settings.printShopName = record.PrintShopName == 1;
    settings.printAddress = record.PrintAddress == 1;
    settings.printTP = record.PrintTP == 1;
    settings.markAfterMinutes = static_cast<int>(
        std::clamp<qint64>(record.MarkAfterMinutes, 0, std::numeric_limits<int>::max()));
    settings.receiptPaper = receiptpaper::fromStored(record.ReceiptPaper);
    return settings;
}

} // namespace shopsettings

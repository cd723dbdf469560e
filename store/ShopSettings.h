#pragma once

#include "store/ReceiptPaper.h"

#include <QString>
#include <optional>

struct SettingsRecord;

// The shop's settings as every window and the receipt use them: one value, read from the
// settings record and handed on, never a copy kept somewhere else.
struct ShopSettings {
    QString shopName;
    QString tp;
    QString address1;
    QString address2;
    QString currencyUnit;
    QString billFooter1;
    QString billFooter2;
    // Decimal places the rounding rule keeps.
    qint32 roundPlaces = 2;
    // The bill discount in whole per cent.
    qint16 discountPercent = 0;
    bool printShopName = true;
    bool printAddress = true;
    bool printTP = true;
    // The desk marks usages running longer than this many minutes; 0 marks none.
    int markAfterMinutes = 0;
    ReceiptPaper receiptPaper = ReceiptPaper::PrinterPage;

    bool operator==(const ShopSettings&) const = default;
};

namespace shopsettings {
// The record's settings; nullopt when its rounding does not fit 32 bits or its discount 16 bits.
// The rounding is the stored number rounded half to even, the discount the leading number of
// its text rounded the same way (text that does not start with a number gives 0). A negative
// marking limit marks none, as 0 does; one beyond 32 bits is cut to the largest that fits. A
// receipt paper this program does not know prints on the printer's page.
std::optional<ShopSettings> from(const SettingsRecord& record);
} // namespace shopsettings

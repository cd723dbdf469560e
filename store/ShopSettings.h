#pragma once

#include "store/ReceiptPaper.h"

#include <QList>
#include <QLocale>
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
    // The largest bill discount a cashier may give, in whole per cent of the total (0 to 100);
    // 100 limits nothing.
    int discountLimitPercent = 100;
    // The notes and coins the drawer is counted in, largest first; empty: one total.
    QList<double> denominations;

    bool operator==(const ShopSettings&) const = default;
};

namespace shopsettings {
// The record's settings; nullopt when its rounding does not fit 32 bits or its discount 16 bits.
// The rounding is the stored number rounded half to even, the discount the leading number of
// its text rounded the same way (text that does not start with a number gives 0). A negative
// marking limit marks none, as 0 does; one beyond 32 bits is cut to the largest that fits. A
// receipt paper this program does not know prints on the printer's page.
// A limit outside 0 to 100 is taken as the nearest end; stored notes and coins that do not read
// as a list of them count as none.
std::optional<ShopSettings> from(const SettingsRecord& record);

// The notes and coins in a text of amounts separated by blanks ("5000 1000 0.5"), largest first;
// a number may also be written in `locale`. nullopt when one is no number, not above 0 or named
// twice. Empty text gives an empty list.
std::optional<QList<double>> parseDenominations(const QString& text,
                                                const QLocale& locale = QLocale());
// The list as stored: each amount in its shortest form, separated by one space.
QString denominationsText(const QList<double>& denominations);

// Whether a bill discount stays within the limit: as a per cent of the bill's total, at most
// `limitPercent` (the edge itself is within). A limit of 100 or more limits nothing; a discount of
// 0 or less is always within.
bool discountWithinLimit(double discount, double total, int limitPercent);
} // namespace shopsettings

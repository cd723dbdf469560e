/*
 * Turns the stored settings record into the ShopSettings value the program uses, reads and writes
 * the list of notes and coins, and checks a bill discount against the per-cent limit. from refuses
 * a record whose rounding or discount does not fit. It clamps the other numbers into range and
 * parses the stored denominations in the C locale, so that stored text reads the same on any
 * system.
 */
#include "store/ShopSettings.h"

#include "billing/Amounts.h"
#include "store/Settings.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace shopsettings {

std::optional<ShopSettings> from(const SettingsRecord& record) {
    const double roundPlaces = money::roundHalfEven(record.RoundPrice);
    const std::optional<qint16> discount = money::leadingInt16(record.Discount);
    // The negated comparisons also refuse NaN, since every comparison with NaN is false. For
    // example, a RoundPrice of 2.5 rounds half to even to 2 and passes.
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
    settings.discountLimitPercent =
        static_cast<int>(std::clamp<qint64>(record.DiscountLimit, 0, 100));
    settings.denominations =
        parseDenominations(record.Denominations, QLocale::c()).value_or(QList<double>());
    return settings;
}

std::optional<QList<double>> parseDenominations(const QString& text, const QLocale& locale) {
    QList<double> amounts;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        bool read = false;
        // The C locale is tried first, so "0.5" always reads as one half. Only a word it rejects
        // is read in `locale`, for example "0,5" where commas mark decimals.
        double amount = QLocale::c().toDouble(word, &read);
        if (!read)
            amount = locale.toDouble(word, &read);
        // One bad word fails the whole text, not just that word: "5 5" or "5 0" both give nullopt.
        if (!read || !std::isfinite(amount) || !(amount > 0) || amounts.contains(amount))
            return std::nullopt;
        amounts.append(amount);
    }
    // Largest first: "0.5 1000 5000" becomes 5000, 1000, 0.5.
    std::sort(amounts.begin(), amounts.end(), std::greater<>());
    return amounts;
}

QString denominationsText(const QList<double>& denominations) {
    QStringList words;
    for (double amount : denominations)
        words.append(money::formatAmount(amount));
    return words.join(QLatin1Char(' '));
}

bool discountWithinLimit(double discount, double total, int limitPercent) {
    if (limitPercent >= 100 || discount <= 0)
        return true;
    // Under a real limit, any positive discount on a total of zero or less is refused.
    if (total <= 0)
        return false;
    // Amounts carry at most a few decimals; a rounding error at the edge must not refuse it.
    const double allowed = total * limitPercent / 100.0;
    // The tolerance is 1e-9 of the allowed amount, and never less than 1e-9. For example, a total
    // of 45.5 at a limit of 10 allows 4.55, and a discount computed as 4.550000000000001 still
    // passes.
    return discount <= allowed + 1e-9 * std::max(1.0, std::abs(allowed));
}

} // namespace shopsettings

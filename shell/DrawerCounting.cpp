/*
 * Holds a cashier's drawer count as it is typed and works out the result. The count is either one
 * number per denomination row or a single total when there are no denominations. Each setter
 * parses its field into counts_ or total_. count(), counted(), difference() and noteNeeded() build
 * on one another in that order, and any invalid field makes the whole chain nullopt. refusal()
 * turns these states into the message that blocks a close.
 */
#include "shell/DrawerCounting.h"

#include "billing/Amounts.h"
#include "store/ShopSettings.h"

#include <cmath>
#include <limits>

std::vector<double> drawerDenominations(const ShopSettings& settings) {
    // The denominations are copied from the shop's settings in the same order.
    return {settings.denominations.begin(), settings.denominations.end()};
}

DrawerCounting::DrawerCounting(std::vector<double> denominations, double expected)
    : denominations_(std::move(denominations)), counts_(denominations_.size(), 0),
      expected_(expected) {}

void DrawerCounting::setCountText(std::size_t row, const QString& text) {
    // A row index past the last denomination is ignored.
    if (row >= counts_.size())
        return;
    if (text.trimmed().isEmpty()) {
        counts_[row] = 0;
        return;
    }
    const std::optional<double> value = money::readWholeNumber(text);
    // A count must be non-negative, whole and fit in an int. For example, "3" gives 3, while "2.5"
    // and "-1" make the row invalid (nullopt) rather than zero.
    const bool whole = value && *value >= 0 && std::floor(*value) == *value &&
                       *value <= std::numeric_limits<int>::max();
    counts_[row] = whole ? std::optional<int>(int(*value)) : std::nullopt;
}

void DrawerCounting::setTotalText(const QString& text) {
    // totalTyped_ keeps a blank total apart from an invalid one, so refusal can give a different
    // message for each.
    totalTyped_ = !text.trimmed().isEmpty();
    if (!totalTyped_) {
        total_ = std::nullopt;
        return;
    }
    const std::optional<double> value = money::readWholeNumber(text);
    total_ = value && *value >= 0 ? value : std::nullopt;
}

std::optional<DrawerCount> DrawerCounting::count() const {
    DrawerCount count;
    // With no denominations, only the single total matters and the row counts are ignored.
    if (!byDenomination()) {
        if (!total_)
            return std::nullopt;
        count.total = *total_;
        return count;
    }
    for (std::size_t row = 0; row < denominations_.size(); ++row) {
        // A single invalid row makes the whole count unusable, even if every other row is fine.
        if (!counts_[row])
            return std::nullopt;
        count.byDenomination.emplace_back(denominations_[row], *counts_[row]);
    }
    return count;
}

std::optional<double> DrawerCounting::counted() const {
    const std::optional<DrawerCount> typed = count();
    if (!typed)
        return std::nullopt;
    return typed->counted();
}

std::optional<double> DrawerCounting::difference() const {
    const std::optional<double> cash = counted();
    if (!cash)
        return std::nullopt;
    return money::roundAmount(*cash - expected_, 6);
}

bool DrawerCounting::noteNeeded() const {
    const std::optional<double> differs = difference();
    // Any difference that is still non-zero after rounding needs a note, however small it is.
    return differs && *differs != 0;
}

QString DrawerCounting::refusal(const QString& note) const {
    // The checks run in order: nothing typed, then an invalid field, then a missing note. Only the
    // first one that applies is reported.
    if (!byDenomination() && !totalTyped_)
        return QStringLiteral("Count the cash in the drawer and type it under Counted cash.");
    if (!count()) {
        return byDenomination()
                   ? QStringLiteral("Type how many of each note and coin there are, as whole "
                                    "numbers (leave a row blank for none).")
                   : QStringLiteral("The counted cash must be an amount, such as 1250.50.");
    }
    if (noteNeeded() && note.trimmed().isEmpty())
        return QStringLiteral("The counted cash differs from the expected. Write a note saying "
                              "why before closing the shift.");
    return {};
}

QString DrawerCounting::differenceText(double difference, const QString& currencyUnit) {
    const QString unit = currencyUnit.isEmpty() ? QString() : currencyUnit + QLatin1Char(' ');
    // Zero is returned as a plain "0" without going through formatAmount. For example, -5 with
    // unit "Rs" gives "Rs ", then 5 formatted, then " short".
    if (difference == 0)
        return unit + QStringLiteral("0");
    const QString amount = unit + money::formatAmount(std::abs(difference));
    return amount + (difference < 0 ? QStringLiteral(" short") : QStringLiteral(" over"));
}

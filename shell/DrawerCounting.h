#pragma once

#include "store/Shifts.h"

#include <QString>
#include <optional>
#include <vector>

struct ShopSettings;

// The notes and coins the shop counts its drawer in, largest first; empty counts one total.
// The shop's settings do not hold them yet: until they do, every drawer is counted as one total.
std::vector<double> drawerDenominations(const ShopSettings& settings);

// The cash a cashier counts at a close, field by field as typed, and what it makes of the drawer.
class DrawerCounting {
public:
    DrawerCounting(std::vector<double> denominations, double expected);

    const std::vector<double>& denominations() const { return denominations_; }
    bool byDenomination() const { return !denominations_.empty(); }
    double expected() const { return expected_; }

    // How many of the row's denomination; blank is none.
    void setCountText(std::size_t row, const QString& text);
    // The one total, when there are no denominations; blank is nothing counted yet.
    void setTotalText(const QString& text);

    // nullopt while a field holds something that is not a count (or an amount), and while the
    // one total is blank.
    std::optional<DrawerCount> count() const;
    std::optional<double> counted() const;
    // Counted less expected, free of the float's last-digit noise.
    std::optional<double> difference() const;
    bool noteNeeded() const;

    // Why the close cannot go ahead with this note; empty when it can.
    QString refusal(const QString& note) const;

    // "5 short", "5 over" or "0", after the currency unit.
    static QString differenceText(double difference, const QString& currencyUnit);

private:
    std::vector<double> denominations_;
    std::vector<std::optional<int>> counts_;
    std::optional<double> total_;
    bool totalTyped_ = false;
    double expected_ = 0;
};

#pragma once

#include "billing/ChargeAtMoment.h"
#include "store/Packages.h"
#include "store/ShopSettings.h"
#include "store/Usages.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>

// The charge so far of every running usage, worked out each second from start times and package
// prices kept since the list was last read: the desk ticks without reading the shop.
class RunningCharges {
public:
    struct Entry {
        QString startTime;
        // Empty while the usage's package is missing.
        std::optional<checkout::PackagePrice> price;
        // Empty while the package is missing or the start time is not a time of day.
        std::optional<checkout::ChargeSoFar> charge;
        // Ran longer than the marking limit.
        bool marked = false;
    };
    struct Totals {
        int running = 0;
        // Usages whose charge could not be worked out are left out of the sum.
        QString charge;
        int marked = 0;
    };

    // Takes the running usages and the packages as just read, and works them out at `now`.
    void reset(const QList<UsageRecord>& usages, const QList<PackageRecord>& packages,
               const ShopSettings& settings, const QDateTime& now);
    // The rounding and discounts of new settings; returns the usages whose figures changed.
    QList<qint64> setSettings(const ShopSettings& settings, const QDateTime& now);
    // Usages running longer than this many minutes are marked; 0 marks none.
    QList<qint64> setMarkAfterMinutes(int minutes, const QDateTime& now);
    // Works every usage out at `now`; returns those whose figures changed.
    QList<qint64> update(const QDateTime& now);

    const Entry* find(qint64 id) const;
    const Totals& totals() const { return totals_; }

private:
    bool work(Entry& entry, const QDateTime& now) const;
    void sum();

    QHash<qint64, Entry> entries_;
    ShopSettings settings_;
    int markAfterMinutes_ = 0;
    Totals totals_;
};

#pragma once

#include "billing/UsageTime.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct PackageRecord;
struct ShopSettings;

// The charge of a running usage at one moment, by checkout's own rules: the desk shows what
// checkout would open with at that moment.
namespace checkout {

// A package's price as checkout reads it.
struct PackagePrice {
    QString chargePerHour;
    // Whole per cent; a stored value beyond 16 bits is held at the bounds.
    qint16 discountPercent = 0;
};
PackagePrice priceOf(const PackageRecord& package);

// The usage time of a usage started at `startTime` (as stored) and checked out at `now`.
// nullopt when the start time is not a time of day.
std::optional<UsageTime> usageTimeAt(const QString& startTime, const QDateTime& now);

struct ChargeSoFar {
    UsageTime time;
    // The sub total checkout opens with: charge, less the package's and the shop's discounts,
    // before any other purchase.
    QString subTotal;
};
std::optional<ChargeSoFar> chargeAt(const QString& startTime, const PackagePrice& price,
                                    const ShopSettings& settings, const QDateTime& now);

} // namespace checkout

/*
 * Keeps a live charge for each running usage, keyed by usage ID. reset builds the entries from the
 * usages and the package prices; update, setSettings and setMarkAfterMinutes recompute them and
 * return the IDs whose shown charge or mark changed. work prices one entry with checkout's rule
 * and marks usages that run longer than the threshold. sum keeps the totals: running count, marked
 * count and the rounded charge.
 */
#include "shell/RunningCharges.h"

#include "billing/Amounts.h"
#include "billing/CheckoutCalculation.h"

namespace {
// Package names match as the shop's file compares them: ASCII letters without regard to case.
QString nameKey(const QString& name) {
    // Only A–Z are folded, so "Day Pass" gives "day pass" but an accented capital stays as it is.
    QString key = name;
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}
} // namespace

void RunningCharges::reset(const QList<UsageRecord>& usages, const QList<PackageRecord>& packages,
                           const ShopSettings& settings, const QDateTime& now) {
    QHash<QString, checkout::PackagePrice> prices;
    // When two packages share a key, the later one replaces the earlier.
    for (const PackageRecord& package : packages)
        prices.insert(nameKey(package.PackageName), checkout::priceOf(package));
    settings_ = settings;
    entries_.clear();
    for (const UsageRecord& usage : usages) {
        Entry entry;
        entry.startTime = usage.UsageFrom;
        const auto price = prices.constFind(nameKey(usage.Package));
        // A usage whose package is not found gets no price and no charge, but still counts as
        // running.
        if (price != prices.cend())
            entry.price = *price;
        work(entry, now);
        // A repeated usage ID replaces the earlier entry.
        entries_.insert(usage.ID, std::move(entry));
    }
    sum();
}

QList<qint64> RunningCharges::setSettings(const ShopSettings& settings, const QDateTime& now) {
    settings_ = settings;
    return update(now);
}

QList<qint64> RunningCharges::setMarkAfterMinutes(int minutes, const QDateTime& now) {
    // A negative value becomes 0, and 0 turns marking off because work needs more than 0.
    markAfterMinutes_ = qMax(0, minutes);
    return update(now);
}

QList<qint64> RunningCharges::update(const QDateTime& now) {
    QList<qint64> changed;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (work(it.value(), now))
            changed.append(it.key());
    // The totals are recomputed only when some entry changed.
    if (!changed.isEmpty())
        sum();
    return changed;
}

const RunningCharges::Entry* RunningCharges::find(qint64 id) const {
    const auto found = entries_.constFind(id);
    // The pointer is valid only until entries_ next changes.
    return found == entries_.cend() ? nullptr : &*found;
}

bool RunningCharges::work(Entry& entry, const QDateTime& now) const {
    std::optional<checkout::ChargeSoFar> charge;
    if (entry.price)
        charge = checkout::chargeAt(entry.startTime, *entry.price, settings_, now);
    // The time must be strictly over the threshold: with 60, a usage at 60 minutes is not marked
    // and one at 61 is.
    const bool marked = charge && markAfterMinutes_ > 0 && charge->time.minutes > markAfterMinutes_;
    // Compares what is shown, the time text and the subtotal, so a recompute that displays the
    // same is not reported as a change.
    const bool same = marked == entry.marked && charge.has_value() == entry.charge.has_value() &&
                      (!charge || (charge->time.text == entry.charge->time.text &&
                                   charge->subTotal == entry.charge->subTotal));
    entry.charge = std::move(charge);
    entry.marked = marked;
    return !same;
}

// Summed as checkout would add the amounts it shows, rounded by the same rule.
void RunningCharges::sum() {
    Totals totals;
    totals.running = int(entries_.size());
    // Adds the subtotals as read back from their text, then rounds the sum to the shop's places;
    // priceless entries still count in running.
    double charge = 0;
    for (const Entry& entry : std::as_const(entries_)) {
        if (entry.charge)
            charge += money::readAmount(entry.charge->subTotal);
        if (entry.marked)
            ++totals.marked;
    }
    totals.charge = checkout::roundedText(charge, settings_.roundPlaces);
    totals_ = std::move(totals);
}

/*
 * Checks and stores a new usage. checkNewUsage and checkFields judge the desk and the typed
 * fields, and readTimeLimit reads the limit. startUsage then takes the next usage number from the
 * counter, inserts the usage and claims its computer in one transaction, rerunning the attempt on
 * conflicts.
 */
#include "usage/StartUsage.h"

#include "billing/TimeText.h"
#include "store/Counters.h"
#include "store/Retry.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UsageStore.h"
#include "store/Usages.h"

#include <limits>

// The first failing check wins: a shop with no packages and no computers reports NoPackages.
NewUsageCheck checkNewUsage(Database& db) {
    if (!usagestore::anyPackage(db))
        return NewUsageCheck::NoPackages;
    if (!usagestore::anyComputer(db))
        return NewUsageCheck::NoComputers;
    if (!usagestore::anyAvailableComputer(db))
        return NewUsageCheck::HouseFull;
    return NewUsageCheck::Ready;
}

NewUsageFault checkFields(const NewUsage& usage) {
    // Emptiness is tested without trimming, so a name of one space passes; LimitMinutes is not
    // looked at here.
    if (usage.Package.isEmpty() || usage.UsageFrom.isEmpty() || usage.CustomerName.isEmpty() ||
        usage.ComputerNo.isEmpty())
        return NewUsageFault::EmptyField;
    if (!timetext::parseTimeOfDay(usage.UsageFrom))
        return NewUsageFault::UnreadableTime;
    return NewUsageFault::None;
}

// The outer nullopt means unreadable, the inner one an open usage: "  " is open, "90" is 90, and
// "+5", "1.5", "0" and "1441" are unreadable.
std::optional<std::optional<qint64>> readTimeLimit(const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::optional<qint64>();
    // Digits only: no sign, no decimals, no locale's group separators.
    for (const QChar c : typed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool read = false;
    // Past the digit check, toLongLong fails only on overflow, as with twenty digits.
    const qint64 minutes = typed.toLongLong(&read);
    if (!read || minutes < 1 || minutes > kMaxLimitMinutes)
        return std::nullopt;
    return std::optional<qint64>(minutes);
}

namespace {
StartResult startOnce(Database& db, const NewUsage& usage) {
    Transaction transaction(db);
    const std::optional<CounterRecord> counter = counters::load(db);
    if (!counter)
        return {StartResult::Outcome::CounterMissing};
    // Checked before a number is taken, so the counter is never stepped past the largest qint64.
    if (counter->NowNo == std::numeric_limits<qint64>::max())
        throw StoreError("no usage number is left");
    const std::optional<qint64> id = counters::takeNowNo(db);
    if (!id)
        return {StartResult::Outcome::CounterMissing};
    usages::insert(db, {*id, usage.CustomerName, usage.ComputerNo, usage.Package, usage.UsageFrom,
                        usage.LimitMinutes});
    // A computer taken meanwhile must not carry two running usages.
    if (!usagestore::claimComputer(db, usage.ComputerNo))
        return {StartResult::Outcome::ComputerUnavailable};
    transaction.commit();
    return {StartResult::Outcome::Started, *id};
}
} // namespace

StartResult startUsage(Database& db, const NewUsage& usage) {
    // Each rerun of startOnce opens a fresh transaction and reads the counter again.
    return retryingConflicts([&] { return startOnce(db, usage); });
}

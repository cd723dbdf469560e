/*
 * Cancels a running usage for an account with the CancelUsage right: in one transaction it reads
 * the usage, deletes it, sets its computer's status and logs the cancellation to the shift. The
 * whole attempt reruns on conflicts.
 */
#include "usage/CancelUsage.h"

#include "store/Clock.h"
#include "store/Computers.h"
#include "store/Retry.h"
#include "store/Session.h"
#include "store/Shifts.h"
#include "store/Transaction.h"
#include "store/Usages.h"
#include "store/UserRights.h"

namespace {
// `cancelled` is written only after the commit, so the caller never receives a usage that is still
// stored.
CancelOutcome cancelOnce(Database& db, const Session& session, qint64 id, UsageRecord* cancelled) {
    Transaction transaction(db);
    const std::optional<UsageRecord> usage = usages::find(db, id);
    if (!usage)
        return CancelOutcome::NotFound;
    // Checked out or cancelled at another till meanwhile: nothing more to do here.
    if (usages::remove(db, id) == 0)
        return CancelOutcome::NotFound;
    computers::setStatus(db, usage->ComputerNo, QStringLiteral("1"));
    shifts::recordCancelledUsage(db, session, usage->CustomerName, usage->ComputerNo,
                                 Clock::current().now());
    transaction.commit();
    if (cancelled)
        *cancelled = *usage;
    return CancelOutcome::Cancelled;
}
} // namespace

CancelOutcome cancelUsage(Database& db, const Session& session, qint64 id, UsageRecord* cancelled) {
    // The right is checked once, before retrying, so a conflict rerun does not ask again.
    if (!userrights::allowed(db, session, UserRight::CancelUsage))
        return CancelOutcome::NotAllowed;
    return retryingConflicts([&] { return cancelOnce(db, session, id, cancelled); });
}

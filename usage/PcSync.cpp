/*
 * Turns the till's usage events into PcControl calls. usageStarted reads the stored usage and
 * sends its computer, id, limit and elapsed time. usageEnded passes the end straight through.
 * resendRunning sends every running usage on a paired PC again, and also runs whenever PcControl
 * reports pcsChanged. A database error skips the send.
 */
#include "usage/PcSync.h"

#include "billing/TimeText.h"
#include "hub/PcControl.h"
#include "store/Clock.h"
#include "store/StoreError.h"
#include "store/Usages.h"

#include <QSet>

namespace {
// Added to a negative elapsed time to carry it across midnight.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
constexpr qint64 kMinuteMs = 60 * 1000;

void sendStart(hub::PcControl& control, const UsageRecord& usage, const QDateTime& now) {
    std::optional<qint64> limitMs;
    if (usage.LimitMinutes)
        limitMs = *usage.LimitMinutes * kMinuteMs;
    control.startUsage(usage.ComputerNo, usage.ID, limitMs,
                       PcSync::elapsedMs(usage.UsageFrom, now));
}
} // namespace

PcSync::PcSync(Database& db, hub::PcControl* control, QObject* parent)
    : QObject(parent), db_(db), control_(control) {
    // control_ is a QPointer, so it reads null once the PcControl is destroyed, and every method
    // then returns early.
    if (control_) {
        // A PC paired or unpaired: whatever runs on a newly paired PC reaches it.
        connect(control_, &hub::PcControl::pcsChanged, this,
                [this] { resendRunning(Clock::current().now()); });
    }
}

void PcSync::usageStarted(qint64 usageId, const QDateTime& now) {
    if (!control_)
        return;
    try {
        // An id with no stored usage sends nothing.
        if (const std::optional<UsageRecord> usage = usages::find(db_, usageId))
            sendStart(*control_, *usage, now);
    } catch (const StoreError&) {
    }
}

void PcSync::usageEnded(const QString& computer, qint64 usageId, const QString& reason) {
    if (control_)
        control_->endUsage(computer, usageId, reason);
}

void PcSync::resendRunning(const QDateTime& now) {
    if (!control_)
        return;
    QSet<QString> paired;
    for (const hub::PcStatus& pc : control_->pcs())
        paired.insert(pc.computer.toCaseFolded());
    // With nothing paired, the database is not read at all.
    if (paired.isEmpty())
        return;
    QList<UsageRecord> running;
    try {
        running = usages::list(db_);
    } catch (const StoreError&) {
        return;
    }
    for (const UsageRecord& usage : running) {
        if (paired.contains(usage.ComputerNo.toCaseFolded()))
            sendStart(*control_, usage, now);
    }
}

qint64 PcSync::elapsedMs(const QString& usageFrom, const QDateTime& now) {
    const std::optional<QTime> start = timetext::parseTimeOfDay(usageFrom);
    // An unreadable start time counts as no time elapsed.
    if (!start)
        return 0;
    const QTime at = now.time();
    // Negative when the start is later in the day: start 23:50 and now 00:10 give -85,200,000,
    // plus kDayMs is 1,200,000, which is 20 minutes.
    const qint64 elapsed = start->msecsTo(at);
    if (elapsed >= 0)
        return elapsed;
    // A start of 14:05:40 with now 14:05:10 is negative by 30 s but in the same minute, so it
    // gives 0 rather than nearly a day.
    const bool sameMinute = start->hour() == at.hour() && start->minute() == at.minute();
    return sameMinute ? 0 : elapsed + kDayMs;
}

/*
 * Drives an AgentHub from newline-terminated commands on stdin and answers each with one line on
 * stdout. A "start" or "end" command opens a round: it records a send time per known PC and issues
 * startUsage or endUsage to each. onPcChanged removes a PC from sentAt once the hub reports it in
 * the wanted state, storing its latency. finishRound closes the round when sentAt empties or the
 * 30 s deadline fires, and only one round runs at a time.
 */
#include "SwarmHub.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Upper bound of a round; the benchmark's ask waits 40 s, longer than this, so a timed-out round
// still gets its reply read.
constexpr int kRoundLimitMs = 30000;

// Each line is flushed at once because stdout to a pipe is block-buffered and the benchmark waits
// for whole lines.
void reply(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

SwarmHub::SwarmHub(hub::AgentHub& hub, QObject* parent)
    : QObject(parent), hub(hub), input(STDIN_FILENO, QSocketNotifier::Read) {
    clock.start();
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, &SwarmHub::finishRound);
    connect(&hub, &hub::AgentHub::pcChanged, this, &SwarmHub::onPcChanged);
    // Reads up to 256 bytes of whatever arrived and cuts complete lines out of pendingInput; a
    // partial line stays buffered until its newline comes.
    connect(&input, &QSocketNotifier::activated, this, [this] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero means end of file and negative a read error; either ends the event loop and with it
        // the process.
        if (got <= 0) { // the benchmark went away
            QCoreApplication::quit();
            return;
        }
        pendingInput.append(buffer, got);
        for (qsizetype end; (end = pendingInput.indexOf('\n')) >= 0;) {
            const QByteArray line = pendingInput.left(end).trimmed();
            pendingInput.remove(0, end + 1);
            onCommand(line);
        }
    });
}

void SwarmHub::onCommand(const QByteArray& line) {
    const QList<hub::PcStatus> pcs = hub.pcs();
    if (line == "online") {
        reply("online " + QByteArray::number(std::count_if(
                              pcs.begin(), pcs.end(), [](const auto& pc) { return pc.online; })));
        return;
    }
    // Only "online" is answered while a round runs; anything else then, and any unknown command at
    // any time, gets "error" plus the line.
    if (round != Round::None || (line != "start" && line != "end"))
        return reply("error " + line);
    round = line == "start" ? Round::Starting : Round::Ending;
    sentAt.clear();
    latencies.clear();
    // With no PCs at all, sentAt stays empty and the round ends only when this deadline fires,
    // replying a bare "started" or "ended".
    deadline.start(kRoundLimitMs);
    for (const hub::PcStatus& pc : pcs) {
        // The send time is recorded before the call, so a pcChanged emitted during the call
        // already finds the PC waiting; usage ids count up from 1 across rounds.
        sentAt.insert(pc.computer, clock.elapsed());
        if (round == Round::Starting)
            hub.startUsage(pc.computer, nextUsage++, std::nullopt, 0);
        else
            hub.endUsage(pc.computer, pc.usageId, QStringLiteral("checkout"));
    }
}

void SwarmHub::onPcChanged(const QString& computer) {
    const auto waiting = sentAt.find(computer);
    // Changes for PCs not waiting, or outside a round, are ignored.
    if (round == Round::None || waiting == sentAt.end())
        return;
    const hub::PcStatus status = hub.status(computer).value_or(hub::PcStatus{});
    const agent::protocol::AgentState wanted = round == Round::Starting
                                                   ? agent::protocol::AgentState::InUse
                                                   : agent::protocol::AgentState::LockedIdle;
    // Any other state keeps the PC waiting until it reaches InUse in a start round or LockedIdle
    // in an end round.
    if (status.state != wanted)
        return;
    // E.g. sent at 1200 ms on the clock and reported at 1350 ms gives 150.
    latencies.append(clock.elapsed() - *waiting);
    sentAt.erase(waiting);
    if (sentAt.isEmpty())
        finishRound();
}

// Every PC answered, or the round ran out of time: the ones still waiting count as -1.
void SwarmHub::finishRound() {
    // Stopped here too when all PCs answered early, so it cannot fire later into the next round.
    deadline.stop();
    QByteArray line = round == Round::Starting ? "started" : "ended";
    for (qint64 ms : latencies)
        line += ' ' + QByteArray::number(ms);
    // Answered times come first in arrival order, then one -1 per PC still waiting, so the reply
    // holds one value per PC the round started with.
    for (qsizetype i = 0; i < sentAt.size(); ++i)
        line += " -1";
    round = Round::None;
    sentAt.clear();
    reply(line);
}

#pragma once
// What a PC's agent decides: locked or unlocked, the time shown, the answers and events for the
// hub. It holds no sockets or windows and reads time only from a monotonic clock. Only an
// accepted start_usage (or unlock lifting the cashier's lock) unlocks; every timeout, bad frame
// or unexpected message moves it toward locked, and it never unlocks by itself.
#include "agent/MonotonicClock.h"
#include "agent/Protocol.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace agent {

using protocol::AgentState;
using protocol::UsageMode;

enum class TimeShown { None, Elapsed, Remaining };
enum class SystemAction { Logoff, Shutdown, Reboot };

struct Screen {
    bool locked = true;
    TimeShown shown = TimeShown::None;
    qint64 ms = 0;  // the elapsed or remaining time shown
    QString notice; // a warning or why the PC is locked; empty for none
    bool operator==(const Screen&) const = default;
};

// What one input asks of the service around the machine.
struct Reaction {
    QList<protocol::Message> outgoing;
    QStringList messagesForCustomer;
    QList<SystemAction> actions;
    bool dropLink = false; // the hub sent something unreadable or out of place
};

struct AgentSettings {
    QString pcId;
    QString idPrefix;     // makes this run's message ids unique, e.g. a random word per start
    qint64 lastEpoch = 0; // the highest epoch seen before a restart
};

class AgentMachine {
public:
    static constexpr qint64 kDefaultGraceMs = 15 * 60 * 1000;
    static constexpr int kRememberedIds = 128;

    AgentMachine(const MonotonicClock& clock, AgentSettings settings);

    Reaction linkUp();   // the connection to the paired hub is open: says hello
    Reaction linkDown(); // closed, or silent too long
    Reaction receive(const QByteArray& frame);
    Reaction tick(); // time passed; call it every few hundred milliseconds

    AgentState state() const { return current; }
    Screen screen() const;
    qint64 epoch() const { return lastEpoch; }
    qint64 graceMs() const { return grace; }

    static QString warningText(qint64 thresholdMs);

private:
    struct Usage {
        qint64 id = 0;
        UsageMode mode = UsageMode::Open;
        qint64 limitMs = 0;
        qint64 elapsedAtStart = 0;
        qint64 startedAt = 0;
        int warningsGiven = 0; // how many of warnAt have been passed and shown
    };

    qint64 now();
    qint64 elapsed(const Usage& usage) const;
    qint64 remaining(const Usage& usage) const;
    int warningsDue(const Usage& usage) const;

    void advance(Reaction& reaction);
    void enter(AgentState next, Reaction& reaction);
    void settleRunning(Reaction& reaction);
    void loseLink(Reaction& reaction);
    void send(Reaction& reaction, protocol::Body body);
    void refuse(Reaction& reaction, const QString& of, const QString& reason);

    void handle(const protocol::Message& message, Reaction& reaction);
    std::optional<QString> apply(const protocol::Body& command, Reaction& reaction);
    void remember(const QString& id, const protocol::Message& answer);

    const MonotonicClock& clock;
    const AgentSettings settings;
    AgentState current = AgentState::LockedIdle;
    std::optional<Usage> usage;
    qint64 lastNow = 0;
    qint64 lastEpoch = 0;
    qint64 grace = kDefaultGraceMs;
    QList<qint64> warnAt{10 * 60 * 1000, 5 * 60 * 1000, 60 * 1000};
    bool welcomed = false;
    qint64 orphanedAt = 0;
    qint64 sent = 0;
    QHash<QString, protocol::Message> answers; // by command id, so a retry gets the same answer
    QList<QString> answerOrder;
};

} // namespace agent

#pragma once
// One PC's commands from the hub: sent one at a time, the next only after the agent answered the
// one before (ack or nack), retried a few times under the same id, so the agent applies it once.
// Each command is stamped when it is first sent with a fresh id and the PC's next epoch, which
// starts above the highest the agent reported: a command from an older hub run is refused by the
// agent, a command from this one never is.
#include "agent/Protocol.h"

#include <QList>
#include <QString>
#include <optional>

namespace hub {

class CommandQueue {
public:
    static constexpr int kRetries = 3;

    // idPrefix makes this hub run's ids unique: an agent remembers the answers to recent ids and
    // would answer a restarted hub's "h1" from memory without applying it.
    explicit CommandQueue(QString idPrefix);

    void observeEpoch(qint64 agentEpoch);
    qint64 epoch() const { return lastEpoch; }

    // A newer start or end replaces usage commands not yet sent (the agent takes the latest as
    // the whole truth), an extend only an older extend; lock and unlock replace each other.
    void push(agent::protocol::Body command);

    // The command to send now, if nothing is awaiting an answer.
    std::optional<agent::protocol::Message> next();
    // The answer to the command in flight: returns it and frees the queue; an answer to anything
    // else (an old retry) changes nothing.
    std::optional<agent::protocol::Message> settle(const QString& answeredId);

    // The retry interval passed without an answer: the same frame again, or, once the retries are
    // spent, nothing and the command is dropped (gaveUp set).
    std::optional<agent::protocol::Message> retry(bool* gaveUp);

    // The link closed: the command in flight goes back to the front to be stamped afresh on the
    // next link. One-shot commands (a message, log off, shut down, reboot) are dropped, so a PC
    // that returns hours later does not shut down out of the blue. True when any were dropped.
    bool linkLost();

    bool awaitingAnswer() const { return inFlight.has_value(); }
    qsizetype waiting() const { return queued.size(); }

private:
    struct Sent {
        agent::protocol::Message message;
        int sends = 0;
    };

    QString idPrefix;
    qint64 lastEpoch = 0;
    qint64 sentCount = 0;
    QList<agent::protocol::Body> queued;
    std::optional<Sent> inFlight;
};

} // namespace hub

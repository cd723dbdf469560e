#pragma once
// What the till asks of the café's PCs and sees of them, whether the hub runs inside this till
// (a shop on the file) or beside the server (quillmere-hubd). Commands return at once: they are
// queued per PC, sent one at a time and retried; the outcome shows in the PC's status.
#include "agent/Protocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace hub {

struct PcStatus {
    QString computer; // the till's computer number this PC was paired as
    bool online = false;
    agent::protocol::AgentState state = agent::protocol::AgentState::LockedIdle;
    qint64 usageId = 0;       // 0: none
    qint64 elapsedMs = 0;     // as the agent last reported it
    bool unconfirmed = false; // the last command got no answer after its retries
    bool operator==(const PcStatus&) const = default;
};

// An agent that dialled in while "Add PC" was open and is waiting to be confirmed.
struct PairingCandidate {
    int ticket = 0;
    QString pcId; // the name the PC gave itself
    QString code; // the 6 digits both screens show
    QByteArray fingerprint;
    bool operator==(const PairingCandidate&) const = default;
};

class PcControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Every paired PC, by computer number.
    virtual QList<PcStatus> pcs() const = 0;

    // limitMs empty: an open usage, the customer sees the time used; else the time left.
    virtual void startUsage(const QString& computer, qint64 usageId, std::optional<qint64> limitMs,
                            qint64 elapsedMs) = 0;
    virtual void endUsage(const QString& computer, qint64 usageId, const QString& reason) = 0;
    virtual void lock(const QString& computer) = 0;
    virtual void unlock(const QString& computer) = 0;
    virtual void sendMessage(const QString& computer, const QString& text) = 0;
    virtual void logoff(const QString& computer) = 0;
    virtual void shutdown(const QString& computer) = 0;

    // Pairing: while open, agents not yet paired may dial in and wait as candidates.
    virtual void openPairing() = 0;
    virtual void closePairing() = 0;
    virtual bool confirmPairing(int ticket, const QString& computer) = 0;
    virtual void unpair(const QString& computer) = 0;

signals:
    void pcChanged(const QString& computer);
    void pcsChanged(); // a PC paired or unpaired
    void pairingCandidate(const hub::PairingCandidate& candidate);
    void pairingCandidateGone(int ticket); // it hung up, or pairing was closed
    void helpRequested(const QString& computer, const QString& text);
    // The PC came back locked and idle (its agent restarted) while the till still runs this usage
    // on it; the cashier decides whether to unlock it again with startUsage.
    void usageInterrupted(const QString& computer, qint64 usageId);
    // A second connection came in with the certificate of a PC that is already online: someone
    // holds a copy of its key. The newcomer was dropped.
    void tamperAlert(const QString& computer);
    // The PC refused a command, e.g. an end for a usage it does not run.
    void commandRefused(const QString& computer, const QString& command, const QString& reason);
};

} // namespace hub

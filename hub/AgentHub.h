#pragma once
// The hub the café's PCs dial into: it knows each PC by its pinned certificate, sends it the
// till's commands one at a time, and keeps the till's view of it (online, state, usage) current.
// After a link comes back it brings the PC and the till into line again; a PC whose agent
// restarted mid-usage is never unlocked without the cashier.
#include "agent/Protocol.h"
#include "agent/net/Identity.h"
#include "hub/CommandQueue.h"
#include "hub/PcControl.h"
#include "hub/PinStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

namespace agent::net {
class HubListener;
class Link;
} // namespace agent::net

namespace hub {

struct HubSettings {
    qint64 graceMs = 15 * 60 * 1000;
    QList<qint64> warnAtMs{10 * 60 * 1000, 5 * 60 * 1000, 60 * 1000};
    int retryMs = 3000;
    int pairingWindowMs = 2 * 60 * 1000;
    int helloTimeoutMs = 10000; // a link that has not said hello by then is closed
};

class AgentHub : public PcControl {
    Q_OBJECT
public:
    AgentHub(const agent::net::Identity& identity, const QString& stateFolder,
             HubSettings settings = {}, QObject* parent = nullptr);
    ~AgentHub() override;

    // Reads the pins, then listens; false with errorString() when either fails.
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    QByteArray fingerprint() const;

    bool pairingOpen() const { return pairing; }
    QList<PairingCandidate> candidates() const;

    QList<PcStatus> pcs() const override;
    std::optional<PcStatus> status(const QString& computer) const;
    void startUsage(const QString& computer, qint64 usageId, std::optional<qint64> limitMs,
                    qint64 elapsedMs) override;
    void endUsage(const QString& computer, qint64 usageId, const QString& reason) override;
    void lock(const QString& computer) override;
    void unlock(const QString& computer) override;
    void sendMessage(const QString& computer, const QString& text) override;
    void logoff(const QString& computer) override;
    void shutdown(const QString& computer) override;
    void openPairing() override;
    void closePairing() override;
    bool confirmPairing(int ticket, const QString& computer) override;
    void unpair(const QString& computer) override;

private:
    using Link = agent::net::Link;

    struct DesiredUsage {
        qint64 id = 0;
        std::optional<qint64> limitMs;
        qint64 elapsedGiven = 0;
        QElapsedTimer since;
        bool delivered = false; // the agent acknowledged it or reported running it
        qint64 elapsedNow() const { return elapsedGiven + since.elapsed(); }
    };
    struct Pc {
        explicit Pc(const QString& idPrefix) : queue(idPrefix) {}
        PcStatus status;
        QPointer<Link> link;
        bool welcomed = false;
        CommandQueue queue;
        std::optional<DesiredUsage> desired;
        QTimer retryTimer;
    };
    struct Candidate {
        QPointer<Link> link;
        std::optional<agent::protocol::Hello> hello;
        PairingCandidate shown;
    };

    Pc& addPc(const QString& computer);
    Pc* pcOf(const QString& computer);
    void dropPc(const QString& computer);

    void onLinkOpened(Link* link);
    void onFrame(Link* link, const QByteArray& frame);
    void onClosed(Link* link);
    void onCandidateFrame(Candidate& candidate, const QByteArray& frame);
    void onPcMessage(Pc& pc, const agent::protocol::Message& message);

    void greet(Pc& pc, const agent::protocol::Hello& hello);
    void reconcile(Pc& pc, const agent::protocol::Hello& hello);
    void onAnswer(Pc& pc, const QString& of, const QString* refusal);
    void command(const QString& computer, agent::protocol::Body body);
    void pushStart(Pc& pc);
    void pump(Pc& pc);
    void onRetryDue(Pc& pc);
    void sendOwn(Link* link, agent::protocol::Body body);
    void dropCandidate(Link* link);

    agent::net::Identity identity;
    HubSettings settings;
    PinStore pins;
    QString idPrefix;
    qint64 ownSent = 0;
    QString error;
    agent::net::HubListener* listener = nullptr;
    std::map<QString, std::unique_ptr<Pc>> pcsByComputer;
    QHash<Link*, QString> computerOfLink;
    QHash<Link*, Candidate> candidatesByLink;
    bool pairing = false;
    int lastTicket = 0;
    QTimer pairingTimer;
};

} // namespace hub

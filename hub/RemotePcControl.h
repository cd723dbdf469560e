#pragma once
// The till's PcControl when the hub runs beside the server (quillmere-hubd): commands go to the
// hub over a pinned link, and the PCs' status comes back from it. While the hub cannot be reached
// every PC shows offline; usage and lock commands wait for the link, one-shot ones (a message,
// log off, shut down, pairing) are dropped rather than carried out long after the click.
#include "agent/net/Identity.h"
#include "agent/net/Link.h"
#include "hub/OperatorProtocol.h"
#include "hub/PcControl.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QUrl>

namespace agent::net {
class HubDialer;
} // namespace agent::net

namespace hub {

class RemotePcControl : public PcControl {
    Q_OBJECT
public:
    RemotePcControl(const agent::net::Identity& till, const QUrl& hub,
                    const QByteArray& hubFingerprint, QObject* parent = nullptr);
    ~RemotePcControl() override;

    void start();
    bool connected() const { return link; }

    QList<PcStatus> pcs() const override { return statuses.values(); }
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
    // True when the request went out; the hub's answer comes as pairingConfirmed.
    bool confirmPairing(int ticket, const QString& computer) override;
    void unpair(const QString& computer) override;

signals:
    void connectedChanged(bool connected);
    void pairingConfirmed(int ticket, bool paired);

private:
    bool send(const operators::Command& command, bool keepWhileAway);
    void onNotice(const QByteArray& frame);
    void onLinkDown();

    agent::net::HubDialer* dialer;
    QPointer<agent::net::Link> link;
    QMap<QString, PcStatus> statuses;
    QList<operators::Command> waiting;
};

} // namespace hub

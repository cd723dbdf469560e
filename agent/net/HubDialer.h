#pragma once
// The agent's end: dials the hub over wss and keeps dialing after every loss. The PC opens no
// port; the hub is accepted by its pinned certificate fingerprint only.
#include "agent/net/Identity.h"
#include "agent/net/Link.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

class QWebSocket;

namespace agent::net {

// Deleting the dialer drops its link and deletes it without closed() or linkDown().
class HubDialer : public QObject {
    Q_OBJECT

public:
    // pinnedHub empty: pairing, any self-signed hub is accepted once and can be read from
    // link->peerFingerprint(); otherwise only that fingerprint. Once paired this way, later
    // dials by the same dialer accept only the hub of the first link.
    HubDialer(const Identity& identity, const QUrl& hub, const QByteArray& pinnedHub,
              QObject* parent = nullptr);
    ~HubDialer() override;

    void start(); // dials now, then again after each loss: back-off 0.5 s doubling to 8 s,
                  // +-20 % jitter, reset after a link that stayed up (two pings, 10 s)
    void stop();  // no more dialing; an open link is closed

    // For tests: a dial not open within this is given up (10 s by default).
    void setDialTimeout(int ms) { dialTimeoutMs = ms; }
    // The wait before the next dial, or -1 when none is planned; already set when linkDown()
    // is emitted.
    int nextDialInMs() const;

signals:
    void linkUp(agent::net::Link* link);
    void linkDown(); // the link was lost or a dial failed

private:
    void dial();
    void checkErrors(const QList<QSslError>& errors);
    void connected();
    void dialFailed();
    void linkLost(qint64 upForMs);
    void scheduleRetry();
    void discardSocket();

    QSslConfiguration tls;
    QUrl hub;
    QByteArray pinned;
    bool running = false;
    int failures = 0;
    int dialTimeoutMs = 10000;
    QWebSocket* socket = nullptr;
    QByteArray peerSeen; // the fingerprint whose errors were forgiven on this dial
    QPointer<Link> link;
    QTimer dialDeadline;
    QTimer retryTimer;
};

} // namespace agent::net

#pragma once
// The hub's end: accepts agents over wss with mutual TLS 1.3. The TLS handshake is done here,
// socket by socket, so a peer is judged by its certificate before a single byte of its requests
// is read; only an admitted peer's socket is handed to the WebSocket upgrade.
#include "agent/net/Identity.h"
#include "agent/net/Link.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <functional>

class QSslSocket;
class QTcpServer;
class QTimer;
class QWebSocketServer;

namespace agent::net {

// Deleting the listener drops every connection and deletes its links without their closed().
class HubListener : public QObject {
    Q_OBJECT

public:
    explicit HubListener(const Identity& identity, QObject* parent = nullptr);
    ~HubListener() override;

    // Called after the TLS handshake and before any frame is read; a refused peer is dropped.
    // Until it is set every peer is refused.
    void setAdmission(std::function<bool(const QByteArray& fingerprint)> admits);
    bool listen(const QHostAddress& address, quint16 port); // 0: any free port
    quint16 port() const;
    QString errorString() const;

    // From accepting a connection to its WebSocket being open; 10 s unless changed (for tests).
    void setHandshakeTimeout(int ms) { handshakeTimeoutMs = ms; }
    // Connections beyond this many still in their handshake are closed at once; 64 by default.
    void setMaxPendingHandshakes(int count) { maxPendingHandshakes = count; }
    int pendingHandshakes() const { return int(pending.size()); }

signals:
    void linkOpened(agent::net::Link* link); // owned by the listener; deleteLater after closed()

private:
    struct Pending {
        QByteArray fingerprint;
        bool admitted = false;
        bool upgrading = false;
        QTimer* deadline = nullptr;
    };

    void accept(qintptr descriptor);
    void checkErrors(QSslSocket* socket, const QList<QSslError>& errors);
    void encrypted(QSslSocket* socket);
    bool admit(Pending& entry);
    void drop(QSslSocket* socket);
    void upgraded();

    QSslConfiguration tls;
    std::function<bool(const QByteArray&)> admits;
    QTcpServer* acceptor;
    QWebSocketServer* upgrader;
    QHash<QSslSocket*, Pending> pending;
    int handshakeTimeoutMs = 10000;
    int maxPendingHandshakes = 64;
};

} // namespace agent::net

/*
 * Accepts connections from agents. Acceptor passes each raw descriptor to accept, which wraps it
 * in a QSslSocket with a handshake deadline and records it in pending. checkErrors and encrypted
 * ask the admission callback about the peer certificate's fingerprint, and an admitted socket goes
 * to a plain-mode QWebSocketServer for the upgrade. upgraded matches each new WebSocket to its
 * pending entry and emits it as a Link that carries that fingerprint.
 */
#include "agent/net/HubListener.h"

#include "agent/net/TlsPolicy.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace agent::net {

namespace {

// Hands each accepted descriptor over raw, so the listener makes the TLS socket itself.
class Acceptor final : public QTcpServer {
public:
    Acceptor(std::function<void(qintptr)> onIncoming, QObject* parent)
        : QTcpServer(parent), onIncoming(std::move(onIncoming)) {}

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }

private:
    std::function<void(qintptr)> onIncoming;
};

} // namespace

// The WebSocket server runs without TLS because the listener completes the TLS handshake on its
// own sockets before handing them over.
HubListener::HubListener(const Identity& identity, QObject* parent)
    : QObject(parent), tls(tlsConfiguration(identity)),
      acceptor(new Acceptor([this](qintptr descriptor) { accept(descriptor); }, this)),
      upgrader(new QWebSocketServer(QStringLiteral("quillmere-hub"),
                                    QWebSocketServer::NonSecureMode, this)) {
    connect(upgrader, &QWebSocketServer::newConnection, this, &HubListener::upgraded);
}

// Pending sockets are children of the listener and are destroyed after this body runs;
// disconnecting first keeps their destroyed handlers from touching pending.
HubListener::~HubListener() {
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        it.key()->disconnect(this);
}

// With no callback set, admit refuses every peer.
void HubListener::setAdmission(std::function<bool(const QByteArray&)> admission) {
    admits = std::move(admission);
}

bool HubListener::listen(const QHostAddress& address, quint16 port) {
    return acceptor->listen(address, port);
}

quint16 HubListener::port() const {
    return acceptor->serverPort();
}

QString HubListener::errorString() const {
    return acceptor->errorString();
}

void HubListener::accept(qintptr descriptor) {
    // Over the limit, a temporary socket takes the descriptor and aborts it, so the connection is
    // closed rather than left open.
    if (pending.size() >= maxPendingHandshakes) {
        QTcpSocket refused;
        refused.setSocketDescriptor(descriptor);
        refused.abort();
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(tls);

    Pending& entry = pending[socket];
    // A handshake still pending after handshakeTimeoutMs is aborted; as the socket's child, the
    // timer is destroyed with it.
    entry.deadline = new QTimer(socket);
    entry.deadline->setSingleShot(true);
    connect(entry.deadline, &QTimer::timeout, socket, &QSslSocket::abort);
    entry.deadline->start(handshakeTimeoutMs);

    connect(socket, &QSslSocket::sslErrors, this,
            [this, socket](const QList<QSslError>& errors) { checkErrors(socket, errors); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { encrypted(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
    // However the socket goes away, its entry leaves pending.
    connect(socket, &QObject::destroyed, this, [this, socket] { pending.remove(socket); });
    socket->startServerEncryption();
}

// A self-signed peer always raises errors here, as no authority is trusted; they are forgiven
// only for that certificate, and only when the peer is admitted.
void HubListener::checkErrors(QSslSocket* socket, const QList<QSslError>& errors) {
    const auto it = pending.find(socket);
    if (it == pending.end())
        return;
    const QSslCertificate peer = socket->peerCertificate();
    if (!onlySelfSignedErrors(errors, peer))
        return;
    it->fingerprint = fingerprintOf(peer);
    if (admit(*it))
        socket->ignoreSslErrors(errors);
}

void HubListener::encrypted(QSslSocket* socket) {
    const auto it = pending.find(socket);
    if (it == pending.end())
        return;
    const QByteArray fingerprint = fingerprintOf(socket->peerCertificate());
    // The final peer certificate must exist and, if an earlier error check admitted a fingerprint,
    // it must match that fingerprint.
    if (fingerprint.isEmpty() || (it->admitted && fingerprint != it->fingerprint)) {
        socket->abort();
        return;
    }
    it->fingerprint = fingerprint;
    // Covers a handshake that raised no errors, where admission has not been asked yet.
    if (!admit(*it)) {
        socket->abort();
        return;
    }
    it->upgrading = true;
    upgrader->handleConnection(socket);
}

bool HubListener::admit(Pending& entry) {
    // A yes is remembered for the entry; after a no, the callback is asked again next time.
    if (!entry.admitted)
        entry.admitted = admits && admits(entry.fingerprint);
    return entry.admitted;
}

// Until the upgrade has begun the socket is the listener's own; after, the WebSocket server
// deletes it when it disconnects.
void HubListener::drop(QSslSocket* socket) {
    const auto it = pending.find(socket);
    if (it == pending.end())
        return;
    if (!it->upgrading)
        socket->deleteLater();
    pending.erase(it);
}

void HubListener::upgraded() {
    while (QWebSocket* webSocket = upgrader->nextPendingConnection()) {
        auto it = pending.begin();
        // Matched by peer address and port among the sockets being upgraded; a WebSocket with no
        // match is aborted.
        while (it != pending.end() &&
               !(it->upgrading && it.key()->peerAddress() == webSocket->peerAddress() &&
                 it.key()->peerPort() == webSocket->peerPort()))
            ++it;
        if (it == pending.end()) {
            webSocket->abort();
            webSocket->deleteLater();
            continue;
        }
        const QByteArray fingerprint = it->fingerprint;
        // Deleting the deadline stops it from aborting the socket after the upgrade.
        delete it->deadline;
        it.key()->disconnect(this);
        pending.erase(it);

        auto* link = new Link(webSocket, fingerprint, this);
        connect(link, &Link::closed, link, &QObject::deleteLater);
        emit linkOpened(link);
    }
}

} // namespace agent::net

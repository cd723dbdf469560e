/*
 * Keeps one wss connection to the hub alive. dial opens a socket, checkErrors forgives self-signed
 * errors for an acceptable certificate and remembers its fingerprint, and connected checks that
 * fingerprint before wrapping the socket in a Link. A failed dial, a timeout or a lost link
 * schedules the next dial with a jittered back-off that grows with failures, until stop.
 */
#include "agent/net/HubDialer.h"

#include "agent/net/ReconnectDelay.h"
#include "agent/net/TlsPolicy.h"

#include <QRandomGenerator>
#include <QWebSocket>

namespace agent::net {

namespace {

// Doubling stops mattering long before this; it only keeps the count from growing forever.
constexpr int kMaxCountedFailures = 32;

// A link that lived through two pings proved the hub is back, so the next loss starts the
// back-off afresh. A hub that accepts and drops at once keeps backing off.
bool stayedUp(qint64 upForMs) {
    // E.g. a link that closes after one ping interval keeps the failure count, while one that
    // closes after two resets it.
    return upForMs >= 2 * Link::pingIntervalMs();
}

QSslCertificate certificateNamedBy(const QList<QSslError>& errors) {
    for (const QSslError& error : errors)
        if (!error.certificate().isNull())
            return error.certificate();
    return QSslCertificate();
}

} // namespace

HubDialer::HubDialer(const Identity& identity, const QUrl& hubUrl, const QByteArray& pinnedHub,
                     QObject* parent)
    : QObject(parent), tls(tlsConfiguration(identity)), hub(hubUrl), pinned(pinnedHub) {
    dialDeadline.setSingleShot(true);
    connect(&dialDeadline, &QTimer::timeout, this, &HubDialer::dialFailed);
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &HubDialer::dial);
}

// Disconnecting from the link keeps its later closed() from reaching linkLost on a deleted dialer.
HubDialer::~HubDialer() {
    discardSocket();
    if (link)
        link->disconnect(this);
}

void HubDialer::start() {
    if (running)
        return;
    running = true;
    failures = 0;
    dial();
}

void HubDialer::stop() {
    running = false;
    retryTimer.stop();
    dialDeadline.stop();
    discardSocket();
    if (link)
        link->close();
}

int HubDialer::nextDialInMs() const {
    return retryTimer.isActive() ? retryTimer.interval() : -1;
}

void HubDialer::dial() {
    if (!running || socket || link)
        return;
    socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setSslConfiguration(tls);
    // Cleared on each dial, so connected never trusts a fingerprint that was forgiven on an
    // earlier socket.
    peerSeen.clear();
    connect(socket, &QWebSocket::sslErrors, this, &HubDialer::checkErrors);
    connect(socket, &QWebSocket::connected, this, &HubDialer::connected);
    connect(socket, &QWebSocket::disconnected, this, &HubDialer::dialFailed);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &HubDialer::dialFailed);
    dialDeadline.start(dialTimeoutMs);
    socket->open(hub);
}

// No authority is trusted, so a hub's self-signed certificate always raises errors; they are
// forgiven for the pinned certificate only, or while pairing for whichever hub answers.
void HubDialer::checkErrors(const QList<QSslError>& errors) {
    const QSslCertificate peer = certificateNamedBy(errors);
    if (!onlySelfSignedErrors(errors, peer))
        return;
    const QByteArray fingerprint = fingerprintOf(peer);
    if (!pinned.isEmpty() && fingerprint != pinned)
        return;
    peerSeen = fingerprint;
    socket->ignoreSslErrors(errors);
}

void HubDialer::connected() {
    dialDeadline.stop();
    QByteArray fingerprint = fingerprintOf(socket->sslConfiguration().peerCertificate());
    if (fingerprint.isEmpty())
        fingerprint = peerSeen;
    // The certificate must be the one checkErrors forgave on this dial; a handshake that raised no
    // forgiven errors leaves peerSeen empty and fails here.
    if (fingerprint.isEmpty() || fingerprint != peerSeen ||
        (!pinned.isEmpty() && fingerprint != pinned)) {
        dialFailed();
        return;
    }
    QWebSocket* open = socket;
    // From here on, the socket's disconnects and errors belong to the Link, not to dialFailed.
    open->disconnect(this);
    socket = nullptr;

    link = new Link(open, fingerprint, this);
    QElapsedTimer upFor;
    upFor.start();
    // upFor is copied into the lambda, so elapsed() measures the link's lifetime at the moment it
    // closes.
    connect(link, &Link::closed, this, [this, upFor] { linkLost(upFor.elapsed()); });
    connect(link, &Link::closed, link, &QObject::deleteLater);
    emit linkUp(link);
}

void HubDialer::dialFailed() {
    // disconnected, error and the deadline can all fire for one failed dial; the first one
    // discards the socket and the rest return here.
    if (!socket)
        return;
    dialDeadline.stop();
    discardSocket();
    scheduleRetry();
    emit linkDown();
}

void HubDialer::linkLost(qint64 upForMs) {
    link = nullptr;
    if (stayedUp(upForMs))
        failures = 0;
    scheduleRetry();
    emit linkDown();
}

void HubDialer::scheduleRetry() {
    if (!running)
        return;
    const double spread = QRandomGenerator::global()->bounded(2.0) - 1.0;
    retryTimer.start(reconnectDelay(failures, spread));
    // Counted after the delay is chosen, so the first retry uses failures = 0.
    failures = std::min(failures + 1, kMaxCountedFailures);
}

void HubDialer::discardSocket() {
    if (!socket)
        return;
    // Disconnecting before abort keeps abort's own signals from re-entering dialFailed.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
}

} // namespace agent::net

/*
 * Wraps one connected QWebSocket. Text frames pass out as frameReceived; each frame or pong
 * restarts a single-shot silence timer while a repeating timer sends pings. finish() is the one
 * exit: it stops both timers, detaches from the socket and queues closed(). The finished flag then
 * turns every later call into a no-op.
 */
#include "agent/net/Link.h"

#include "agent/Protocol.h"

#include <QWebSocket>

namespace agent::net {

namespace {
// Shared by every Link and read only in the constructor, so setTimings affects only links made
// afterwards.
int pingMs = 5000;
int silenceMs = 15000;
} // namespace

void Link::setTimings(int ping, int silence) {
    pingMs = ping;
    silenceMs = silence;
}

int Link::pingIntervalMs() {
    return pingMs;
}
int Link::silenceLimitMs() {
    return silenceMs;
}

Link::Link(QWebSocket* webSocket, const QByteArray& peerFingerprint, QObject* parent)
    : QObject(parent), socket(webSocket), peer(peerFingerprint) {
    // The socket becomes a child, so it is deleted with the link.
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(protocol::kMaxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(protocol::kMaxFrameBytes);

    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
        if (finished)
            return;
        heard();
        emit frameReceived(message.toUtf8());
    });
    // The protocol is text only; a binary frame means the peer is not speaking it.
    connect(socket, &QWebSocket::binaryMessageReceived, this, &Link::close);
    connect(socket, &QWebSocket::pong, this, &Link::heard);
    connect(socket, &QWebSocket::disconnected, this, &Link::finish);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &Link::finish);

    pingTimer.setInterval(pingMs);
    connect(&pingTimer, &QTimer::timeout, this, [this] { socket->ping(); });
    silenceTimer.setSingleShot(true);
    // A coarse timer may fire 5 % late: a dead peer must be given up by the limit, not after.
    silenceTimer.setTimerType(Qt::PreciseTimer);
    silenceTimer.setInterval(silenceMs);
    connect(&silenceTimer, &QTimer::timeout, this, [this] {
        socket->abort();
        finish();
    });
    pingTimer.start();
    silenceTimer.start();
    // A socket that is not connected is finished at once, and closed() still comes from the event
    // loop.
    if (socket->state() != QAbstractSocket::ConnectedState)
        finish();
}

Link::~Link() {
    // Stops the socket's own signals, sent while it is deleted as a child, from reaching a
    // half-destroyed link.
    socket->disconnect(this);
}

void Link::heard() {
    if (!finished)
        silenceTimer.start();
}

void Link::send(const QByteArray& frame) {
    if (!finished)
        socket->sendTextMessage(QString::fromUtf8(frame));
}

void Link::close() {
    if (finished)
        return;
    socket->close();
    socket->flush();
    finish();
}

void Link::finish() {
    if (finished)
        return;
    finished = true;
    pingTimer.stop();
    silenceTimer.stop();
    socket->disconnect(this);
    // A socket already unconnected or closing is left alone, so the close handshake started by
    // close() can complete.
    if (socket->state() != QAbstractSocket::UnconnectedState &&
        socket->state() != QAbstractSocket::ClosingState)
        socket->abort();
    QMetaObject::invokeMethod(this, &Link::closed, Qt::QueuedConnection);
}

} // namespace agent::net

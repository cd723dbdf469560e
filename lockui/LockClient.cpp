/*
 * Connects the lock window to the lock service over a local socket and believes the service only
 * when the peer's uid matches the trusted one. While the peer is trusted, it sends Alive every
 * second and turns each incoming line into screenChanged. Any failure, distrust or disconnect
 * emits an empty screen, stops the keep-alive and retries the connection 250 ms later.
 */
#include "lockui/LockClient.h"
#include "agentd/PeerCredentials.h"

#include <QDebug>

LockClient::LockClient(QString socketPath, uid_t trustedUid, QObject* parent)
    : QObject(parent), path(std::move(socketPath)), trusted(trustedUid) {
    retry.setSingleShot(true);
    retry.setInterval(kRetryMs);
    connect(&retry, &QTimer::timeout, this, &LockClient::connectNow);
    alive.setInterval(kAliveEveryMs);
    connect(&alive, &QTimer::timeout, this, [this] { send(lockline::Alive{}); });
    connect(&socket, &QLocalSocket::connected, this, &LockClient::connected);
    connect(&socket, &QLocalSocket::readyRead, this, &LockClient::readScreens);
    connect(&socket, &QLocalSocket::disconnected, this, &LockClient::lost);
    connect(&socket, &QLocalSocket::errorOccurred, this, [this] {
        if (socket.state() == QLocalSocket::UnconnectedState)
            lost();
    });
}

uid_t LockClient::trustedUidFromEnvironment() {
    bool ok = false;
    // Unset or not a number gives 0, root.
    const uint uid = qEnvironmentVariable("QUILLMERE_LOCKUI_TEST_PEER_UID").toUInt(&ok);
    return ok ? uid_t(uid) : 0;
}

void LockClient::start() {
    // The empty screen is shown before any connection exists, so the window never starts out open.
    emit screenChanged({});
    connectNow();
}

void LockClient::connectNow() {
    // The buffer is cleared so a half line from the last connection is not joined to the next one.
    buffer.clear();
    trustedPeer = false;
    socket.connectToServer(path);
}

void LockClient::connected() {
    const auto peer = peerCredentials(socket.socketDescriptor());
    if (!peer || peer->uid != trusted) {
        qWarning().noquote() << "lock channel: the server at" << path << "is not trusted";
        // Aborting brings the socket back to unconnected, which runs lost and schedules the next
        // attempt.
        socket.abort();
        return;
    }
    trustedPeer = true;
    alive.start();
    // One Alive goes out now rather than a second later.
    send(lockline::Alive{});
    // Lines that arrived before the check were ignored by readScreens, so they are read now.
    if (socket.bytesAvailable() > 0)
        readScreens();
}

void LockClient::send(const lockline::FromLockWindow& line) {
    if (trustedPeer)
        socket.write(lockline::write(line));
}

void LockClient::readScreens() {
    if (!trustedPeer)
        return;
    QList<QByteArray> lines;
    const bool fits = lockline::readLines(socket, buffer, lines);
    for (const QByteArray& line : std::as_const(lines)) {
        const auto screen = lockline::readScreen(line);
        // One unreadable line drops the whole connection; the screens before it in the batch have
        // already been emitted.
        if (!screen)
            return socket.abort();
        emit screenChanged(*screen);
    }
    if (!fits)
        socket.abort();
}

void LockClient::lost() {
    alive.stop();
    trustedPeer = false;
    emit screenChanged({});
    // disconnected and errorOccurred can both land here, and the check keeps a single pending
    // retry.
    if (!retry.isActive())
        retry.start();
}

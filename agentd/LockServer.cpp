/*
 * Runs the lock channel's listening socket. listen() checks that the folder is writable only by
 * this user and opens a socket anyone may connect to. admit() keeps a connection only when the
 * kernel-reported uid is allowed and fewer than kMaxPeers are connected, and each kept peer is
 * sent the last published screen at once. Lines from a peer are parsed into signals tagged with
 * the peer's pid, and any malformed or oversized line aborts that peer. publish() stores the
 * screen so later connections also start with it.
 */
#include "agentd/LockServer.h"
#include "agentd/PeerCredentials.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <sys/stat.h>
#include <unistd.h>

LockServer::LockServer(QString socketPath, QList<uid_t> allowedUids, QObject* parent)
    : QObject(parent), path(std::move(socketPath)), allowed(std::move(allowedUids)),
      currentLine(lockline::write(current)) {
    connect(&server, &QLocalServer::newConnection, this, &LockServer::admit);
}

LockServer::~LockServer() {
    // Disconnecting first keeps the sockets' disconnected signals from reaching drop() while this
    // object is being destroyed.
    for (const Peer& peer : std::as_const(peers))
        peer.socket->disconnect(this);
}

bool LockServer::listen(QString* error) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // An already existing folder passes here and is judged by the lstat check below.
    if (::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST) {
        *error = QStringLiteral("Cannot make %1: %2").arg(QString(folder), qt_error_string(errno));
        return false;
    }
    struct stat info {};
    // lstat does not follow symlinks, so a link planted in place of the folder fails the S_ISDIR
    // test.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *error = QStringLiteral("%1 must be a folder of this user's that no one else can write to")
                     .arg(QString(folder));
        return false;
    }
    // Removes a socket file left by an earlier run, which would otherwise make listen fail.
    QLocalServer::removeServer(path);
    // Anyone may knock; the kernel's word on who knocked decides (admit()).
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server.listen(path)) {
        *error = server.errorString();
        return false;
    }
    return true;
}

void LockServer::admit() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        const auto peer = peerCredentials(socket->socketDescriptor());
        // A connection whose credentials cannot be read is refused like a disallowed uid, and the
        // log shows -1 as its uid.
        if (!peer || !allowed.contains(peer->uid) || peers.size() >= kMaxPeers) {
            qWarning().noquote() << "lock channel: refused a connection from uid"
                                 << (peer ? qint64(peer->uid) : -1)
                                 << (peers.size() >= kMaxPeers ? "(too many)" : "");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The stored pid is the kernel's, which LockUiKeeper compares with the process it started.
        peers.append({socket, peer->pid, {}});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        // The new peer gets the current screen straight away instead of waiting for the next
        // publish().
        socket->write(currentLine);
        emit peerConnected(peer->pid);
    }
}

void LockServer::readFrom(QLocalSocket* socket) {
    const auto peer =
        std::find_if(peers.begin(), peers.end(), [&](const Peer& p) { return p.socket == socket; });
    if (peer == peers.end())
        return;
    QList<QByteArray> lines;
    const bool fits = lockline::readLines(*socket, peer->buffer, lines);
    const qint64 pid = peer->pid;
    for (const QByteArray& line : std::as_const(lines)) {
        const auto answer = lockline::readFromLockWindow(line);
        // One bad line aborts the peer and skips the rest of the batch; lines before it have
        // already been acted on.
        if (!answer)
            return socket->abort();
        // Every valid line, Alive included, counts as a sign of life.
        emit heardFrom(pid);
        if (const auto* help = std::get_if<lockline::Help>(&*answer))
            emit helpRequested(help->text);
        else if (const auto* dismiss = std::get_if<lockline::Dismiss>(&*answer))
            emit dismissed(dismiss->id);
    }
    // Lines that fit are handled first; an oversized line or tail then aborts the connection.
    if (!fits)
        socket->abort();
}

void LockServer::drop(QLocalSocket* socket) {
    const auto peer =
        std::find_if(peers.begin(), peers.end(), [&](const Peer& p) { return p.socket == socket; });
    if (peer == peers.end())
        return;
    const qint64 pid = peer->pid;
    peers.erase(peer);
    // deleteLater is used because drop runs from the socket's own disconnected signal.
    socket->deleteLater();
    emit peerGone(pid);
}

void LockServer::publish(const lockline::LockScreen& screen) {
    current = screen;
    currentLine = lockline::write(current);
    for (const Peer& peer : std::as_const(peers))
        peer.socket->write(currentLine);
}

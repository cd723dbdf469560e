#pragma once
// The service's end of the lock channel: a local socket in a folder only root can write to. A
// connection is kept only when the kernel says it comes from root or the session's user; each
// kept connection gets the current screen at once and whenever it changes.
#include "agentd/LockLine.h"

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <sys/types.h>

class QLocalSocket;

class LockServer : public QObject {
    Q_OBJECT
public:
    // The lock window needs one; a few more let the admin's status command look in. The rest
    // are refused, so the session's user cannot tie the service up with connections.
    static constexpr int kMaxPeers = 8;

    LockServer(QString socketPath, QList<uid_t> allowedUids, QObject* parent = nullptr);
    ~LockServer() override;

    // Makes the socket's folder (0755, ours alone) and listens; an existing folder that others
    // could write to is refused, since they could put their own socket there.
    bool listen(QString* error);
    void setAllowedUids(QList<uid_t> uids) { allowed = std::move(uids); }

    void publish(const lockline::LockScreen& screen);
    const lockline::LockScreen& published() const { return current; }

signals:
    void peerConnected(qint64 pid);
    void peerGone(qint64 pid);
    void heardFrom(qint64 pid);
    void helpRequested(const QString& text);
    void dismissed(qint64 messageId);

private:
    struct Peer {
        QLocalSocket* socket = nullptr;
        qint64 pid = 0;
        QByteArray buffer;
    };

    void admit();
    void readFrom(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString path;
    QList<uid_t> allowed;
    QLocalServer server;
    QList<Peer> peers;
    lockline::LockScreen current;
    QByteArray currentLine;
};

#pragma once
// The lock window's end of the lock channel. It believes only a server the kernel says runs as
// root (in tests: the uid in QUILLMERE_LOCKUI_TEST_PEER_UID), and with no such server it shows
// the PC locked: a lock window that loses its service never opens the PC.
#include "agentd/LockLine.h"

#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <sys/types.h>

class LockClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 250;
    static constexpr int kAliveEveryMs = 1000;

    LockClient(QString socketPath, uid_t trustedUid, QObject* parent = nullptr);

    // root, or the uid a test names in the environment.
    static uid_t trustedUidFromEnvironment();

    void start();
    void send(const lockline::FromLockWindow& line);

signals:
    void screenChanged(const lockline::LockScreen& screen);

private:
    void connectNow();
    void connected();
    void readScreens();
    void lost();

    QString path;
    uid_t trusted;
    QLocalSocket socket;
    QTimer retry;
    QTimer alive;
    QByteArray buffer;
    bool trustedPeer = false;
};

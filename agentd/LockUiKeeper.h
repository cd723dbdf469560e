#pragma once
// Keeps the lock window running in the customer's session: starts it as the session's user,
// starts it again within a second when it exits, stops answering or loses its connection, and
// asks for the session to end when it keeps dying (three restarts within 30 s), since a customer
// who can kill it that often is working against the lock.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

struct LockUiLaunch {
    QString program;
    QStringList arguments;
    QString user;       // the session's user; the window runs as this user when we are root
    QString display;    // e.g. ":0"
    QString xauthority; // may be empty
};

class LockUiKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestartDelayMs = 100;
    static constexpr int kConnectWithinMs = 5000;
    static constexpr int kSilentForMs = 3000;
    static constexpr int kRestartsAllowed = 3;
    static constexpr int kRestartWindowMs = 30000;
    static constexpr int kAfterSessionEndMs = 3000;

    explicit LockUiKeeper(LockUiLaunch launch, QObject* parent = nullptr);
    ~LockUiKeeper() override;

    void start();
    qint64 pid() const;
    bool isConnected() const { return connected; }

    // From the lock channel: which process connected, spoke or went away.
    void peerConnected(qint64 pid);
    void peerGone(qint64 pid);
    void heardFrom(qint64 pid);

signals:
    void endSessionRequested();
    void lockWindowConnected(qint64 pid);

private:
    void launch();
    void restart();
    void watch();

    LockUiLaunch how;
    QProcess* process = nullptr;
    QTimer restartTimer;
    QTimer watchdog;
    QElapsedTimer clock;
    qint64 startedAt = 0;
    qint64 lastHeard = 0;
    bool connected = false;
    QList<qint64> restarts;
};

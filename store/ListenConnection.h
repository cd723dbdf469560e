#pragma once

#include "store/ServerAddress.h"

#include <QObject>
#include <QString>
#include <optional>

typedef struct pg_conn PGconn;
class ChangeBursts;
class QSocketNotifier;
class QTimer;

// The change listener's own connection, living on the listener's thread. Connects without ever
// waiting for the server, runs LISTEN, hands the kind of every notification on, and after a
// loss connects again after a pause that grows from one to five seconds.
class ListenConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 5000;
    // A flood of one kind gives at most one change per this many milliseconds, plus the first.
    static constexpr int kHoldMs = 250;

    explicit ListenConnection(ServerAddress address, QObject* parent = nullptr);
    ~ListenConnection() override;

    // The kind a notification's text stands for: one of the tables' kinds, or "all" for anything
    // else (a newer schema's kind; a notification without text).
    static QString kindOf(const QString& payload);

public slots:
    void begin();

signals:
    void changed(const QString& kind);
    void online(bool up);
    // Why the server cannot be used: once at the start of every outage, never with a password.
    void failed(const QString& reason);

private:
    enum class Phase { Idle, Connecting, Subscribing, Listening, Waiting };

    void connectNow();
    void socketReady();
    void advanceConnect();
    void subscribe();
    void readInput();
    bool finishSubscribing();
    void lose(const QString& reason);
    void closeConnection();
    void watch(QSocketNotifier* notifier);

    const ServerAddress address_;
    Phase phase_ = Phase::Idle;
    PGconn* connection_ = nullptr;
    QSocketNotifier* readable_;
    QSocketNotifier* writable_;
    QTimer* connectDeadline_;
    QTimer* retry_;
    ChangeBursts* bursts_;
    int retryMs_ = kFirstRetryMs;
    std::optional<bool> online_;
    bool outageReported_ = false;
    QString lastNotice_;
};

#pragma once

#include "store/ServerAddress.h"

#include <QObject>
#include <QString>
#include <QThread>

class ListenConnection;

// Hears what other tills change on the shop's server (LISTEN quillmere_changes) on a thread of
// its own, so that the window thread never waits on the network, not even to connect or to stop.
// The signals reach receivers in their own threads.
class ChangeListener : public QObject {
    Q_OBJECT
public:
    explicit ChangeListener(ServerAddress address, QObject* parent = nullptr);
    // Stops the thread; returns at once even while the server does not answer.
    ~ChangeListener() override;

    // Connects and listens, on the thread; a lost connection is taken up again until stop().
    void start();
    void stop();
    bool isRunning() const { return thread_.isRunning(); }

signals:
    // Something of this kind changed: "usages", "settings", "computers", "packages", "users",
    // "bills", or "all" when changes may have gone unheard (after the connection was made or made
    // again). A flood of one kind comes as a few signals a second; the first of a quiet spell
    // comes at once.
    void changed(const QString& kind);
    // The connection came up or went away; the first outcome after start() is signalled too.
    void online(bool up);
    // Why the server cannot be used (unreachable, login refused): once per outage, never with a
    // password.
    void failed(const QString& reason);

private:
    const ServerAddress address_;
    QThread thread_;
};

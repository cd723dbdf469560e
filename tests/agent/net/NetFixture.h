#pragma once
// Throw-away identities, a loopback address for a listener, and a link end in a process of its
// own (net_peer) that a test can freeze or kill.
#include "agent/net/HubDialer.h"
#include "agent/net/HubListener.h"
#include "agent/net/Identity.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace nettest {

// A fresh identity in the folder `name` under `root`.
agent::net::Identity makeIdentity(const QTemporaryDir& root, const QString& name);

// A hub and an agent, each with its own identity folder under root ("hub", "agent").
struct Peers {
    Peers();
    QTemporaryDir root;
    agent::net::Identity hub, agent;
};

// A listener with `own` identity on a loopback port (0: any free one), admitting `admitted` only.
std::unique_ptr<agent::net::HubListener> startListener(const agent::net::Identity& own,
                                                       const agent::net::Identity& admitted,
                                                       quint16 port = 0);

// Both ends of one open link between the peers, in this process; ends are null after 5 s.
struct OpenLink {
    std::unique_ptr<agent::net::HubListener> listener;
    std::unique_ptr<agent::net::HubDialer> dialer;
    agent::net::Link* hubEnd = nullptr;
    agent::net::Link* agentEnd = nullptr;
};
OpenLink openLink(const Peers& peers);

QUrl urlOf(quint16 port);
QUrl urlOf(const agent::net::HubListener& listener);

// A port nothing listens on (just freed by the system).
quint16 unusedPort();

class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess(); // never leaves the process behind, stopped or not

    // net_peer dial IDENTITY_FOLDER URL PIN PING_MS SILENCE_MS
    bool dial(const QString& folder, const QUrl& url, const QByteArray& pin, int pingMs,
              int silenceMs);
    // net_peer listen IDENTITY_FOLDER ADMIT PING_MS SILENCE_MS PORT; the port once listening, or 0.
    quint16 listen(const QString& folder, const QByteArray& admit, int pingMs, int silenceMs,
                   quint16 port);
    // The next line of its output that starts with `prefix`, or an empty string after timeoutMs.
    QString waitForLine(const QString& prefix, int timeoutMs);
    void signal(int number);
    void kill(); // SIGKILL, then reaped

private:
    bool start(const QStringList& arguments);
    QProcess process;
};

} // namespace nettest

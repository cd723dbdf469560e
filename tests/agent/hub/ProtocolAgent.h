#pragma once
// A PC's agent without the PC: the real state machine behind a real dialer, no lock window and no
// service around it. The hub's tests and the load benchmark run many of these in one process.
#include "agent/AgentMachine.h"
#include "agent/net/HubDialer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class ProtocolAgent : public QObject {
    Q_OBJECT
public:
    // pinnedHub empty: the agent is pairing and takes any hub.
    ProtocolAgent(const agent::net::Identity& identity, const QUrl& hub,
                  const QByteArray& pinnedHub, const QString& pcId, qint64 lastEpoch = 0,
                  QObject* parent = nullptr);

    void start() { dialer.start(); }
    void stop() { dialer.stop(); }

    agent::AgentState state() const { return machine.state(); }
    agent::Screen screen() const { return machine.screen(); }
    qint64 epoch() const { return machine.epoch(); }
    qint64 graceMs() const { return machine.graceMs(); }
    bool linked() const { return link; }
    QByteArray hubFingerprint() const { return lastHub; }
    int linksUp() const { return upCount; }

    void askForHelp(const QString& text);

signals:
    void stateChanged(agent::AgentState state);
    void linkUp();
    void linkDown();

private:
    void apply(const agent::Reaction& reaction);

    agent::SteadyClock clock;
    agent::AgentMachine machine;
    agent::net::HubDialer dialer;
    QPointer<agent::net::Link> link;
    QTimer ticker;
    agent::AgentState reported = agent::AgentState::LockedIdle;
    QByteArray lastHub;
    int upCount = 0;
    int ownSent = 0;
};

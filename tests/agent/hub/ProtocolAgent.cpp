/*
 * Wires an AgentMachine to a HubDialer so the machine runs with no window or service around it.
 * Each link the dialer brings up feeds its received frames into the machine. Link up, link down
 * and a 500 ms timer feed the machine too. Every Reaction it returns passes through apply, which
 * sends its messages on the current link, closes the link if asked and emits stateChanged when the
 * state moved.
 */
#include "ProtocolAgent.h"

#include <QRandomGenerator>

using namespace agent;

// The second setting is "a", a random 32-bit number as eight zero-padded hex digits, and a dot,
// e.g. "a0000beef.", so each agent object gets its own value.
ProtocolAgent::ProtocolAgent(const net::Identity& identity, const QUrl& hub,
                             const QByteArray& pinnedHub, const QString& pcId, qint64 lastEpoch,
                             QObject* parent)
    : QObject(parent),
      machine(clock, AgentSettings{pcId,
                                   QStringLiteral("a%1.").arg(
                                       QRandomGenerator::global()->generate(), 8, 16, QChar('0')),
                                   lastEpoch}),
      dialer(identity, hub, pinnedHub) {
    connect(&dialer, &net::HubDialer::linkUp, this, [this](net::Link* up) {
        link = up;
        lastHub = up->peerFingerprint();
        // Counts every link that came up, reconnects included.
        ++upCount;
        // Frames are hooked per link as it comes up; link is a QPointer, so it reads null once
        // that Link object is destroyed.
        connect(up, &net::Link::frameReceived, this,
                [this](const QByteArray& frame) { apply(machine.receive(frame)); });
        apply(machine.linkUp());
        emit linkUp();
    });
    connect(&dialer, &net::HubDialer::linkDown, this, [this] {
        link = nullptr;
        apply(machine.linkDown());
        emit linkDown();
    });
    connect(&ticker, &QTimer::timeout, this, [this] { apply(machine.tick()); });
    ticker.start(500);
}

void ProtocolAgent::askForHelp(const QString& text) {
    // Without a link the request is dropped and ownSent is not advanced, so ids run help1, help2,
    // ... over requests actually sent.
    if (link)
        link->send(protocol::write(
            {QStringLiteral("help%1").arg(++ownSent), protocol::HelpRequest{text}}));
}

void ProtocolAgent::apply(const Reaction& reaction) {
    // Messages in a reaction that arrives while there is no link are discarded, not kept for
    // later.
    for (const protocol::Message& message : reaction.outgoing)
        if (link)
            link->send(protocol::write(message));
    if (reaction.dropLink && link)
        link->close();
    // Reported after the frames went out, so a listener sees what the hub was told.
    if (machine.state() != reported) {
        // reported starts as LockedIdle, so a machine that is already LockedIdle emits nothing
        // until its state first differs.
        reported = machine.state();
        emit stateChanged(reported);
    }
}

/*
 * Lets tills connect through their own HubListener and keeps them in step with the AgentHub. Each
 * admitted link first gets the full PC list and the open pairing candidates, then every hub signal
 * is rebroadcast as a notice to all live links. Each command a till sends is parsed and handed to
 * the matching hub call. Only fingerprints that the tills file maps to an entry are admitted.
 */
#include "hub/OperatorServer.h"

#include "agent/Overloaded.h"
#include "agent/net/HubListener.h"
#include "agent/net/Link.h"

#include <QDebug>

namespace hub {

using namespace operators;

OperatorServer::OperatorServer(const agent::net::Identity& identity, AgentHub& hub,
                               const QString& operatorsFile, QObject* parent)
    : QObject(parent), hub(hub), tills(operatorsFile),
      listener(new agent::net::HubListener(identity, this)) {
    // Read at every knock, so a till added while the hub runs is let in without a restart.
    listener->setAdmission([this](const QByteArray& fingerprint) {
        // A tills file that cannot be read refuses the till and logs the problem.
        QString problem;
        if (!tills.load(&problem)) {
            qWarning().noquote() << problem;
            return false;
        }
        return tills.computerOf(fingerprint).has_value();
    });
    connect(listener, &agent::net::HubListener::linkOpened, this, &OperatorServer::onLinkOpened);

    connect(&hub, &PcControl::pcChanged, this, [this](const QString& computer) {
        // A change for a computer the hub has no status for sends nothing.
        if (const auto status = this->hub.status(computer))
            broadcast(PcUpdate{*status});
    });
    connect(&hub, &PcControl::pcsChanged, this, [this] { broadcast(AllPcs{this->hub.pcs()}); });
    connect(&hub, &PcControl::pairingCandidate, this,
            [this](const PairingCandidate& candidate) { broadcast(candidate); });
    connect(&hub, &PcControl::pairingCandidateGone, this,
            [this](int ticket) { broadcast(CandidateGone{ticket}); });
    connect(&hub, &PcControl::helpRequested, this,
            [this](const QString& computer, const QString& text) {
                broadcast(Help{computer, text});
            });
    connect(&hub, &PcControl::usageInterrupted, this,
            [this](const QString& computer, qint64 usageId) {
                broadcast(Interrupted{computer, usageId});
            });
    connect(&hub, &PcControl::tamperAlert, this,
            [this](const QString& computer) { broadcast(Tamper{computer}); });
    connect(&hub, &PcControl::commandRefused, this,
            [this](const QString& computer, const QString& command, const QString& reason) {
                broadcast(Refused{computer, command, reason});
            });
}

bool OperatorServer::listen(const QHostAddress& address, quint16 port) {
    // Loading the tills file first means an unreadable file stops listen before any port is
    // opened, with the reason left in error.
    if (!tills.load(&error))
        return false;
    if (!listener->listen(address, port)) {
        error = listener->errorString();
        return false;
    }
    return true;
}

quint16 OperatorServer::port() const {
    return listener->port();
}

void OperatorServer::broadcast(const Notice& notice) {
    const QByteArray frame = writeNotice(notice);
    // Closed links leave null QPointers in the list; they are skipped here and pruned when the
    // next link opens.
    for (const QPointer<Link>& link : links)
        if (link)
            link->send(frame);
}

void OperatorServer::onLinkOpened(Link* link) {
    links.removeAll(nullptr);
    links.append(link);
    connect(link, &Link::frameReceived, this,
            [this, link](const QByteArray& frame) { onCommand(link, frame); });
    // The snapshot and the open candidates bring a new till level with the others; later changes
    // reach it through broadcast.
    link->send(writeNotice(AllPcs{hub.pcs()}));
    for (const PairingCandidate& candidate : hub.candidates())
        link->send(writeNotice(candidate));
}

void OperatorServer::onCommand(Link* link, const QByteArray& frame) {
    const std::optional<Command> command = readCommand(frame);
    // An unreadable frame gets no answer; closing the link is the only response.
    if (!command) {
        qWarning().noquote() << "A till sent an unreadable command; its link is closed.";
        link->close();
        return;
    }
    std::visit(
        agent::Overloaded{
            [&](const StartUsage& start) {
                hub.startUsage(start.computer, start.usageId, start.limitMs, start.elapsedMs);
            },
            [&](const EndUsage& end) { hub.endUsage(end.computer, end.usageId, end.reason); },
            [&](const Act& act) {
                // Each case returns the void result of its hub call, so no break is needed.
                switch (act.action) {
                case PcAction::Lock:
                    return hub.lock(act.computer);
                case PcAction::Unlock:
                    return hub.unlock(act.computer);
                case PcAction::Logoff:
                    return hub.logoff(act.computer);
                case PcAction::Shutdown:
                    return hub.shutdown(act.computer);
                }
            },
            [&](const Message& message) { hub.sendMessage(message.computer, message.text); },
            [&](const Pairing& pairing) { pairing.open ? hub.openPairing() : hub.closePairing(); },
            [&](const ConfirmPairing& confirm) {
                // The pairing result goes only to the till that asked, not to every link.
                const bool paired = hub.confirmPairing(confirm.ticket, confirm.computer);
                link->send(writeNotice(PairingResult{confirm.ticket, paired}));
            },
            [&](const Unpair& unpair) { hub.unpair(unpair.computer); },
        },
        *command);
}

} // namespace hub

/*
 * Gives the till control of the PCs through a hub it reaches with a HubDialer. Each time the
 * dialer brings a link up, queued commands are flushed in the order they were queued and
 * connectedChanged(true) is emitted. Frames from the hub are parsed into notices that refresh a
 * local status map and are re-emitted as PcControl signals. When the link drops, every PC is
 * marked offline. send chooses between sending now, queuing until the link returns, and dropping.
 */
#include "hub/RemotePcControl.h"

#include "agent/Overloaded.h"
#include "agent/net/HubDialer.h"
#include "agent/net/Link.h"

#include <QDebug>

namespace hub {

using namespace operators;

namespace {

// At most this many commands wait for the hub; anything beyond is dropped with a warning.
constexpr qsizetype kMaxWaiting = 1000;

} // namespace

RemotePcControl::RemotePcControl(const agent::net::Identity& till, const QUrl& hub,
                                 const QByteArray& hubFingerprint, QObject* parent)
    : PcControl(parent), dialer(new agent::net::HubDialer(till, hub, hubFingerprint, this)) {
    // link is set before the flush so the queued commands go through it; std::exchange empties
    // waiting, so the same commands are never sent on a later link.
    connect(dialer, &agent::net::HubDialer::linkUp, this, [this](agent::net::Link* up) {
        link = up;
        connect(up, &agent::net::Link::frameReceived, this, &RemotePcControl::onNotice);
        for (const Command& command : std::exchange(waiting, {}))
            link->send(writeCommand(command));
        emit connectedChanged(true);
    });
    connect(dialer, &agent::net::HubDialer::linkDown, this, &RemotePcControl::onLinkDown);
}

RemotePcControl::~RemotePcControl() {
    // Cuts the dialer and link off from this object first, so nothing they emit during teardown
    // reaches its handlers.
    dialer->disconnect(this);
    if (link)
        link->disconnect(this);
}

void RemotePcControl::start() {
    dialer->start();
}

void RemotePcControl::onLinkDown() {
    // Only an up-to-down change emits connectedChanged(false); a repeated linkDown with no link
    // emits nothing.
    const bool wasUp = link;
    link = nullptr;
    // std::exchange gives the old flag, so pcChanged fires only for PCs that were online.
    for (PcStatus& status : statuses)
        if (std::exchange(status.online, false))
            emit pcChanged(status.computer);
    if (wasUp)
        emit connectedChanged(false);
}

bool RemotePcControl::send(const Command& command, bool keepWhileAway) {
    // True only when the command went out now; false means it was queued or dropped.
    if (link) {
        link->send(writeCommand(command));
        return true;
    }
    if (keepWhileAway && waiting.size() < kMaxWaiting)
        waiting.append(command);
    else
        qWarning().noquote() << "The hub cannot be reached; a command was dropped.";
    return false;
}

void RemotePcControl::onNotice(const QByteArray& frame) {
    const std::optional<Notice> notice = readNotice(frame);
    // A frame that cannot be read closes the link rather than skipping it, and reconnecting is
    // left to the dialer.
    if (!notice) {
        qWarning().noquote() << "The hub sent something unreadable; reconnecting.";
        if (link)
            link->close();
        return;
    }
    std::visit(agent::Overloaded{
                   [&](const AllPcs& all) {
                       // The full list replaces the map, so PCs the hub no longer reports vanish.
                       statuses.clear();
                       for (const PcStatus& status : all.pcs)
                           statuses.insert(status.computer, status);
                       emit pcsChanged();
                   },
                   [&](const PcUpdate& update) {
                       // An update for a computer not yet known adds it, which changes the list,
                       // so pcsChanged is emitted instead of pcChanged.
                       const bool known = statuses.contains(update.pc.computer);
                       statuses.insert(update.pc.computer, update.pc);
                       known ? emit pcChanged(update.pc.computer) : emit pcsChanged();
                   },
                   [&](const PairingCandidate& candidate) { emit pairingCandidate(candidate); },
                   [&](const CandidateGone& gone) { emit pairingCandidateGone(gone.ticket); },
                   [&](const PairingResult& result) {
                       emit pairingConfirmed(result.ticket, result.paired);
                   },
                   [&](const Help& help) { emit helpRequested(help.computer, help.text); },
                   [&](const Interrupted& interrupted) {
                       emit usageInterrupted(interrupted.computer, interrupted.usageId);
                   },
                   [&](const Tamper& tamper) { emit tamperAlert(tamper.computer); },
                   [&](const Refused& refused) {
                       emit commandRefused(refused.computer, refused.command, refused.reason);
                   },
               },
               *notice);
}

void RemotePcControl::startUsage(const QString& computer, qint64 usageId,
                                 std::optional<qint64> limitMs, qint64 elapsedMs) {
    // Usage, lock and unlock commands are queued while the hub is away; the one-shot commands
    // below pass false and are dropped.
    send(operators::StartUsage{computer, usageId, limitMs, elapsedMs}, true);
}

void RemotePcControl::endUsage(const QString& computer, qint64 usageId, const QString& reason) {
    // The reason is cut to the protocol's word limit before sending, and messages below are cut to
    // its text limit.
    send(operators::EndUsage{computer, usageId, reason.left(agent::protocol::kMaxWordChars)}, true);
}

void RemotePcControl::lock(const QString& computer) {
    send(Act{computer, PcAction::Lock}, true);
}

void RemotePcControl::unlock(const QString& computer) {
    send(Act{computer, PcAction::Unlock}, true);
}

void RemotePcControl::sendMessage(const QString& computer, const QString& text) {
    send(operators::Message{computer, text.left(agent::protocol::kMaxTextChars)}, false);
}

void RemotePcControl::logoff(const QString& computer) {
    send(Act{computer, PcAction::Logoff}, false);
}

void RemotePcControl::shutdown(const QString& computer) {
    send(Act{computer, PcAction::Shutdown}, false);
}

void RemotePcControl::openPairing() {
    send(Pairing{true}, false);
}

void RemotePcControl::closePairing() {
    send(Pairing{false}, false);
}

bool RemotePcControl::confirmPairing(int ticket, const QString& computer) {
    // Gives false when the hub is away, since pairing requests are never queued.
    return send(ConfirmPairing{ticket, computer}, false);
}

void RemotePcControl::unpair(const QString& computer) {
    send(Unpair{computer}, false);
}

} // namespace hub

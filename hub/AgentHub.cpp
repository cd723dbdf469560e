/*
 * Keeps one record per paired computer, holding its status, the usage the till wants running, a
 * command queue and a retry timer, and routes each incoming link by the peer's key fingerprint to
 * either a paired PC or a pairing candidate. Frames go from onFrame to onPcMessage or
 * onCandidateFrame; a PC's first frame must be hello, which greet answers with welcome before
 * reconcile weighs the agent's report against the till's wish. pump sends what the queue offers
 * next and arms the retry timer, answers settle the queue and pump again, and a timeout resends or
 * marks the PC unconfirmed. Pairing opens for a window, collects candidates with a pairing code,
 * and confirmPairing pins a candidate's key and turns it into a PC.
 */
#include "hub/AgentHub.h"

#include "agent/Overloaded.h"
#include "agent/PairingCode.h"
#include "agent/net/HubListener.h"
#include "agent/net/Link.h"

#include <QDebug>
#include <QDir>
#include <QRandomGenerator>
#include <algorithm>

namespace hub {

using namespace agent::protocol;
using agent::net::HubListener;

namespace {

// A difference between the hub's and the agent's count worth a line in the log.
constexpr qint64 kNotableDriftMs = 2000;
// While "Add PC" is open anyone on the LAN may knock; the cashier's list stays short.
constexpr qsizetype kMaxCandidates = 16;

// The four states in which an agent counts a usage; reports in any other state never mark a
// desired usage delivered, and reconcile treats them as nothing running.
bool runsUsage(AgentState state) {
    return state == AgentState::InUse || state == AgentState::Warned ||
           state == AgentState::Orphaned || state == AgentState::OperatorLocked;
}

} // namespace

// The prefix is a random 32-bit value in 8 hex digits, so message ids from one run of the hub are
// unlikely to repeat those of another; pins live in pcs.json in the state folder.
AgentHub::AgentHub(const agent::net::Identity& identity, const QString& stateFolder,
                   HubSettings settings, QObject* parent)
    : PcControl(parent), identity(identity), settings(std::move(settings)),
      pins(QDir(stateFolder).filePath(QStringLiteral("pcs.json"))),
      idPrefix(QStringLiteral("h%1.").arg(QRandomGenerator::system()->generate(), 8, 16,
                                          QLatin1Char('0'))) {
    // One pairing window closes itself once; openPairing restarts it.
    pairingTimer.setSingleShot(true);
    connect(&pairingTimer, &QTimer::timeout, this, &AgentHub::closePairing);
}

AgentHub::~AgentHub() {
    // The links belong to the listener, which goes first: no callback may reach a half-gone hub.
    for (Link* link : computerOfLink.keys() + candidatesByLink.keys())
        link->disconnect(this);
    delete listener;
}

bool AgentHub::listen(const QHostAddress& address, quint16 port) {
    // Pins are read before anything listens; a failed read leaves the reason in error and opens no
    // port.
    if (!pins.load(&error))
        return false;
    // Each pinned computer gets a record unless one exists already, so calling listen again adds
    // none twice.
    for (auto it = pins.pins().begin(); it != pins.pins().end(); ++it)
        if (!pcOf(*it))
            addPc(*it);
    // The listener is made once; its admission lets a key in only while pairing is open or when it
    // is pinned.
    if (!listener) {
        listener = new HubListener(identity, this);
        listener->setAdmission([this](const QByteArray& fingerprint) {
            return pairing || pins.computerOf(fingerprint).has_value();
        });
        connect(listener, &HubListener::linkOpened, this, &AgentHub::onLinkOpened);
    }
    if (!listener->listen(address, port)) {
        error = listener->errorString();
        return false;
    }
    return true;
}

// Zero until listen has made a listener.
quint16 AgentHub::port() const {
    return listener ? listener->port() : 0;
}

QString AgentHub::errorString() const {
    return error;
}

QByteArray AgentHub::fingerprint() const {
    return identity.fingerprint();
}

QList<PairingCandidate> AgentHub::candidates() const {
    QList<PairingCandidate> shown;
    // Only candidates that have sent hello are listed, ordered by ticket, which counts up as
    // hellos arrive.
    for (const Candidate& candidate : candidatesByLink)
        if (candidate.hello)
            shown.append(candidate.shown);
    std::sort(shown.begin(), shown.end(),
              [](const auto& a, const auto& b) { return a.ticket < b.ticket; });
    return shown;
}

QList<PcStatus> AgentHub::pcs() const {
    QList<PcStatus> all;
    for (const auto& [computer, pc] : pcsByComputer)
        all.append(pc->status);
    return all;
}

std::optional<PcStatus> AgentHub::status(const QString& computer) const {
    const auto it = pcsByComputer.find(computer);
    return it == pcsByComputer.end() ? std::nullopt : std::optional(it->second->status);
}

AgentHub::Pc& AgentHub::addPc(const QString& computer) {
    auto pc = std::make_unique<Pc>(idPrefix);
    pc->status.computer = computer;
    pc->retryTimer.setSingleShot(true);
    // The timeout looks the PC up by name each time rather than holding the record, so it acts
    // only on the record present then.
    connect(&pc->retryTimer, &QTimer::timeout, this, [this, computer] {
        if (Pc* due = pcOf(computer))
            onRetryDue(*due);
    });
    // Assigning into the map replaces any record already kept under that name.
    return *(pcsByComputer[computer] = std::move(pc));
}

AgentHub::Pc* AgentHub::pcOf(const QString& computer) {
    const auto it = pcsByComputer.find(computer);
    return it == pcsByComputer.end() ? nullptr : it->second.get();
}

void AgentHub::dropPc(const QString& computer) {
    Pc* pc = pcOf(computer);
    if (!pc)
        return;
    // The link is held before erasing, since erasing destroys the record that holds it; it is
    // disconnected before closing so its closed signal reaches no handler for the gone PC.
    const QPointer<Link> link = pc->link;
    pcsByComputer.erase(computer);
    if (link) {
        computerOfLink.remove(link);
        link->disconnect(this);
        link->close();
    }
}

void AgentHub::onLinkOpened(Link* link) {
    const QByteArray print = link->peerFingerprint();
    connect(link, &Link::frameReceived, this,
            [this, link](const QByteArray& frame) { onFrame(link, frame); });
    connect(link, &Link::closed, this, [this, link] { onClosed(link); });

    // A pinned key whose computer has a record makes this the PC's link.
    if (const auto computer = pins.computerOf(print); computer && pcOf(*computer)) {
        Pc* pc = pcOf(*computer);
        // One link per PC: a second link with the same key is closed at once and raised as a
        // tamper alert, while the first stays.
        if (pc->link) {
            qWarning().noquote() << "A second connection for PC" << *computer
                                 << "was refused: its key may have been copied.";
            link->disconnect(this);
            link->close();
            emit tamperAlert(*computer);
            return;
        }
        pc->link = link;
        // Nothing is pumped on the new link until its hello is welcomed.
        pc->welcomed = false;
        computerOfLink.insert(link, *computer);
    } else if (pairing && candidatesByLink.size() < kMaxCandidates &&
               std::none_of(candidatesByLink.begin(), candidatesByLink.end(),
                            [&](const Candidate& c) {
                                return c.link && c.link->peerFingerprint() == print;
                            })) {
        candidatesByLink.insert(link, Candidate{link, std::nullopt, {}});
    } else {
        link->disconnect(this);
        link->close();
        return;
    }
    const QPointer<Link> guarded = link;
    // A link that has not greeted within helloTimeoutMs is closed; the guard skips links already
    // gone, and a link in neither map reads as a candidate with no hello, so it is closed too.
    QTimer::singleShot(settings.helloTimeoutMs, this, [this, guarded] {
        if (!guarded)
            return;
        const auto owner = computerOfLink.constFind(guarded);
        const bool greeted = owner != computerOfLink.cend()
                                 ? pcOf(*owner)->welcomed
                                 : candidatesByLink.value(guarded).hello.has_value();
        if (!greeted)
            guarded->close();
    });
}

void AgentHub::onFrame(Link* link, const QByteArray& frame) {
    // Candidates are checked first, since a candidate's link is not in computerOfLink.
    if (const auto candidate = candidatesByLink.find(link); candidate != candidatesByLink.end())
        return onCandidateFrame(*candidate, frame);
    const auto owner = computerOfLink.constFind(link);
    // Frames from a link already dropped from both maps are ignored.
    if (owner == computerOfLink.cend())
        return;
    Pc& pc = *pcOf(*owner);
    const auto parsed = parse(frame);
    // An unreadable frame gets a nack with an empty id, since none could be read, and ends the
    // link.
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
        qWarning().noquote() << "PC" << pc.status.computer
                             << "sent an unreadable frame:" << rejectionName(refusal->reason)
                             << refusal->field;
        sendOwn(link, Nack{{}, rejectionName(refusal->reason)});
        link->close();
        return;
    }
    onPcMessage(pc, std::get<Message>(parsed));
}

void AgentHub::onPcMessage(Pc& pc, const Message& message) {
    Link* link = pc.link;
    const Body& body = message.body;
    if (const auto* hello = std::get_if<Hello>(&body))
        return greet(pc, *hello);
    if (!pc.welcomed) { // the agent speaks first with hello, always
        link->close();
        return;
    }
    // An event overwrites the shown state, and marks the wanted usage delivered once the agent
    // reports that same id in a running state.
    std::visit(agent::Overloaded{
                   [&](const Event& event) {
                       pc.status.state = event.state;
                       pc.status.usageId = event.usageId;
                       pc.status.elapsedMs = event.elapsedMs;
                       if (pc.desired && pc.desired->id == event.usageId && runsUsage(event.state))
                           pc.desired->delivered = true;
                       emit pcChanged(pc.status.computer);
                   },
                   [&](const HelpRequest& help) {
                       // Help is acknowledged by the request's own id before the cashier is told.
                       sendOwn(link, Ack{message.id});
                       emit helpRequested(pc.status.computer, help.text);
                   },
                   [&](const Ack& ack) { onAnswer(pc, ack.of, nullptr); },
                   [&](const Nack& nack) { onAnswer(pc, nack.of, &nack.reason); },
                   [&](const auto&) {
                       sendOwn(link, Nack{message.id, QStringLiteral("unexpected_type")});
                       link->close();
                   },
               },
               body);
}

void AgentHub::greet(Pc& pc, const Hello& hello) {
    pc.status.online = true;
    pc.status.state = hello.state;
    pc.status.usageId = hello.usageId;
    pc.status.elapsedMs = hello.elapsedMs;
    // The epoch goes to the queue before reconcile pushes anything, and welcomed is set before
    // pump, which sends nothing until it is.
    pc.queue.observeEpoch(hello.epoch);
    pc.welcomed = true;
    sendOwn(pc.link, Welcome{settings.graceMs, settings.warnAtMs});
    reconcile(pc, hello);
    pump(pc);
    emit pcChanged(pc.status.computer);
}

// The till's wish and the agent's report after a (re)connect.
void AgentHub::reconcile(Pc& pc, const Hello& hello) {
    const QString& computer = pc.status.computer;
    if (!pc.desired) {
        // This hub has no usage for the PC (it restarted, say) but the agent runs one: it keeps
        // running as reported, neither locked nor changed; the till resends its running usages.
        if (hello.usageId != 0 && runsUsage(hello.state))
            qInfo().noquote() << "PC" << computer << "runs usage" << hello.usageId
                              << "that this hub did not start; left running.";
        return;
    }
    DesiredUsage& desired = *pc.desired;
    if (hello.usageId == desired.id && runsUsage(hello.state)) {
        // Drift is the agent's count minus the till's: for 65000 ms reported against 62000 ms
        // counted here, drift is 3000, above the 2000 ms mark, so it is logged.
        const qint64 drift = hello.elapsedMs - desired.elapsedNow();
        if (std::abs(drift) > kNotableDriftMs)
            qInfo().noquote() << "PC" << computer << "counted" << drift
                              << "ms apart from the till; it takes the till's count.";
        desired.delivered = true;
        if (hello.state != AgentState::OperatorLocked) // a start would lift the cashier's lock
            pushStart(pc);
        return;
    }
    if (!desired.delivered) { // started while the PC was away: deliver it now
        pushStart(pc);
        return;
    }
    if (hello.usageId == desired.id && desired.limitMs && desired.elapsedNow() >= *desired.limitMs)
        return; // the prepaid time ran out while the link was down, as it should
    if (hello.usageId != 0 && runsUsage(hello.state)) // someone else's usage: lock it
        pc.queue.push(EndUsage{hello.usageId, 0, QStringLiteral("superseded")});
    // Reaching here means the usage was delivered once and the agent no longer runs it, so the
    // till is told; the wanted usage itself is kept.
    emit usageInterrupted(computer, desired.id);
}

void AgentHub::onAnswer(Pc& pc, const QString& of, const QString* refusal) {
    // An answer that settles nothing in the queue, such as a repeat or a late one, changes
    // nothing.
    const std::optional<Message> settled = pc.queue.settle(of);
    if (!settled)
        return;
    pc.retryTimer.stop();
    // Any settled answer, refusal included, clears unconfirmed; pcChanged is emitted only when it
    // was set.
    const bool wasUnconfirmed = pc.status.unconfirmed;
    pc.status.unconfirmed = false;
    if (refusal) {
        emit commandRefused(pc.status.computer, typeName(settled->body), *refusal);
    } else if (const auto* start = std::get_if<StartUsage>(&settled->body)) {
        if (pc.desired && pc.desired->id == start->usageId)
            pc.desired->delivered = true;
    }
    if (wasUnconfirmed)
        emit pcChanged(pc.status.computer);
    pump(pc);
}

void AgentHub::pushStart(Pc& pc) {
    const DesiredUsage& desired = *pc.desired;
    // A limit makes the start prepaid with that limit, none makes it open with zero; elapsed is
    // the till's count at the moment of pushing.
    pc.queue.push(StartUsage{desired.id, 0, desired.limitMs ? UsageMode::Prepaid : UsageMode::Open,
                             desired.limitMs.value_or(0), desired.elapsedNow()});
}

void AgentHub::pump(Pc& pc) {
    // Nothing is sent before the PC's hello is welcomed; each send arms the retry timer anew.
    if (!pc.link || !pc.welcomed)
        return;
    if (const std::optional<Message> next = pc.queue.next()) {
        pc.link->send(write(*next));
        pc.retryTimer.start(settings.retryMs);
    }
}

void AgentHub::onRetryDue(Pc& pc) {
    if (!pc.link || !pc.welcomed)
        return;
    bool gaveUp = false;
    // The queue decides whether to resend; once it gives up, the PC is marked unconfirmed and the
    // queue's next command is tried.
    if (const std::optional<Message> again = pc.queue.retry(&gaveUp)) {
        pc.link->send(write(*again));
        pc.retryTimer.start(settings.retryMs);
        return;
    }
    if (gaveUp) {
        pc.status.unconfirmed = true;
        emit pcChanged(pc.status.computer);
        pump(pc);
    }
}

void AgentHub::sendOwn(Link* link, Body body) {
    // The hub's own replies get ids of the prefix, 'w' and a counter that only grows, e.g. the
    // third reply of a hub with prefix h0000002a. is h0000002a.w3.
    if (link)
        link->send(write(Message{idPrefix + 'w' + QString::number(++ownSent), std::move(body)}));
}

void AgentHub::onClosed(Link* link) {
    // A candidate whose link closes is dropped, and announced gone if it had been shown.
    if (candidatesByLink.contains(link))
        return dropCandidate(link);
    const auto owner = computerOfLink.constFind(link);
    if (owner == computerOfLink.cend())
        return;
    Pc& pc = *pcOf(*owner);
    computerOfLink.erase(owner);
    pc.link = nullptr;
    pc.welcomed = false;
    pc.retryTimer.stop();
    // The queue reports whether losing the link leaves a command whose delivery is unknown; if so
    // the PC shows as unconfirmed.
    if (pc.queue.linkLost())
        pc.status.unconfirmed = true;
    // pcChanged only when the PC had been shown online.
    if (pc.status.online) {
        pc.status.online = false;
        emit pcChanged(pc.status.computer);
    }
}

void AgentHub::command(const QString& computer, Body body) {
    Pc* pc = pcOf(computer);
    if (!pc) {
        // Commands for unknown computers are logged and dropped, never queued.
        qWarning().noquote() << "No paired PC" << computer << "for" << typeName(body);
        return;
    }
    pc->queue.push(std::move(body));
    pump(*pc);
}

void AgentHub::startUsage(const QString& computer, qint64 usageId, std::optional<qint64> limitMs,
                          qint64 elapsedMs) {
    Pc* pc = pcOf(computer);
    if (!pc) {
        qWarning().noquote() << "No paired PC" << computer << "to start a usage on.";
        return;
    }
    // Restarting a usage that was already delivered keeps it marked delivered, so a later hello
    // for it is not taken as a first delivery.
    const bool again = pc->desired && pc->desired->id == usageId && pc->desired->delivered;
    // The wanted usage is replaced and its timer restarted, so elapsedNow counts on from the given
    // elapsedMs.
    pc->desired.emplace();
    pc->desired->id = usageId;
    pc->desired->limitMs = limitMs;
    pc->desired->elapsedGiven = elapsedMs;
    pc->desired->since.start();
    pc->desired->delivered = again;
    pushStart(*pc);
    pump(*pc);
}

void AgentHub::endUsage(const QString& computer, qint64 usageId, const QString& reason) {
    // The wanted usage is cleared only when it is the one ending; the end command goes out in
    // every case.
    if (Pc* pc = pcOf(computer); pc && pc->desired && pc->desired->id == usageId)
        pc->desired.reset();
    command(computer, EndUsage{usageId, 0, reason});
}

void AgentHub::lock(const QString& computer) {
    command(computer, Lock{});
}

void AgentHub::unlock(const QString& computer) {
    command(computer, Unlock{});
}

void AgentHub::sendMessage(const QString& computer, const QString& text) {
    // Texts are cut to kMaxTextChars before queueing.
    command(computer, TextMessage{0, text.left(kMaxTextChars)});
}

void AgentHub::logoff(const QString& computer) {
    command(computer, Logoff{});
}

void AgentHub::shutdown(const QString& computer) {
    command(computer, Shutdown{});
}

void AgentHub::openPairing() {
    pairing = true;
    pairingTimer.start(settings.pairingWindowMs);
}

void AgentHub::closePairing() {
    pairing = false;
    pairingTimer.stop();
    // Keys are copied before the loop since dropCandidate removes entries; the guard covers a link
    // that a pairingCandidateGone receiver has already closed.
    for (Link* link : candidatesByLink.keys()) {
        const QPointer<Link> guarded = link;
        dropCandidate(link);
        if (guarded) {
            guarded->disconnect(this);
            guarded->close();
        }
    }
}

void AgentHub::dropCandidate(Link* link) {
    const Candidate candidate = candidatesByLink.take(link);
    // Only candidates that said hello were announced, so only they are announced gone.
    if (candidate.hello)
        emit pairingCandidateGone(candidate.shown.ticket);
}

void AgentHub::onCandidateFrame(Candidate& candidate, const QByteArray& frame) {
    if (candidate.hello)
        return; // nothing but hello counts until the cashier confirms
    const auto parsed = parse(frame);
    const auto* message = std::get_if<Message>(&parsed);
    const auto* hello = message ? std::get_if<Hello>(&message->body) : nullptr;
    const QByteArray print = candidate.link->peerFingerprint();
    // The pairing code comes from both keys; without a hello or a code the link is closed, and
    // onClosed then drops the candidate.
    const std::optional<QString> code = agent::pairingCode(identity.fingerprint(), print);
    if (!hello || !code) {
        candidate.link->close();
        return;
    }
    candidate.hello = *hello;
    candidate.shown = PairingCandidate{++lastTicket, hello->pcId, *code, print};
    emit pairingCandidate(candidate.shown);
}

bool AgentHub::confirmPairing(int ticket, const QString& computer) {
    const auto it =
        std::find_if(candidatesByLink.begin(), candidatesByLink.end(), [&](const Candidate& c) {
            return c.hello && c.shown.ticket == ticket && c.link;
        });
    // An unknown or unannounced ticket, or an empty computer name, pins nothing.
    if (it == candidatesByLink.end() || computer.isEmpty())
        return false;
    // A failed pin keeps the candidate waiting and leaves the reason in error.
    if (!pins.pin(it->shown.fingerprint, computer, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    const Candidate candidate = candidatesByLink.take(it.key());
    // The old record and its link go before the new record is made, so the name maps to the new PC
    // alone; the link keeps the frame handlers set when it opened, now routed through
    // computerOfLink.
    dropPc(computer); // a computer re-paired with a new PC forgets the old one
    Pc& pc = addPc(computer);
    pc.link = candidate.link;
    computerOfLink.insert(candidate.link, computer);
    emit pcsChanged();
    // The stored hello is greeted as if it had just arrived, so the new PC is welcomed and
    // reconciled at once.
    greet(pc, *candidate.hello);
    return true;
}

void AgentHub::unpair(const QString& computer) {
    if (!pcOf(computer))
        return;
    // When the pin cannot be removed the PC stays paired and connected.
    if (!pins.unpin(computer, &error)) {
        qWarning().noquote() << error;
        return;
    }
    dropPc(computer);
    emit pcsChanged();
}

} // namespace hub

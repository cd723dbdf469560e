/*
 * A pure state machine for one PC. Each of linkUp, linkDown, receive and tick starts a fresh
 * Reaction and first calls advance to bring time-driven state up to date. It then handles its
 * input and returns the messages, customer texts and system actions for the caller to carry out.
 * The optional usage together with lastNow gives elapsed and remaining time. settleRunning picks
 * InUse, Warned, Orphaned or ExpiredLocked from that time and the welcomed flag, and enter sends
 * an Event on each state change. Hub commands are ordered by a strictly rising epoch and answered
 * once per id through a bounded answer cache.
 */
#include "agent/AgentMachine.h"
#include "agent/Overloaded.h"

#include <algorithm>

namespace agent {

using namespace protocol;

namespace {

// These states mean a usage is counting. In them, and in OperatorLocked, which is entered only
// from them, the code dereferences usage.
bool isRunning(AgentState state) {
    return state == AgentState::InUse || state == AgentState::Warned ||
           state == AgentState::Orphaned;
}

} // namespace

AgentMachine::AgentMachine(const MonotonicClock& clock, AgentSettings settings)
    : clock(clock), settings(std::move(settings)), lastNow(clock.nowMs()),
      lastEpoch(this->settings.lastEpoch) {}

QString AgentMachine::warningText(qint64 thresholdMs) {
    // Rounds up to whole minutes: 300000 ms gives 5, 60001 gives 2 and 60000 gives 1.
    const qint64 minutes = (thresholdMs + 59999) / 60000;
    return minutes == 1 ? QStringLiteral("1 minute left.")
                        : QStringLiteral("%1 minutes left.").arg(minutes);
}

// A clock that seems to run backwards is held where it was: time is never given back.
qint64 AgentMachine::now() {
    lastNow = std::max(lastNow, clock.nowMs());
    return lastNow;
}

qint64 AgentMachine::elapsed(const Usage& u) const {
    // lastNow only moves in now(), which advance calls first, so elapsed is measured at the start
    // of the current input.
    return u.elapsedAtStart + (lastNow - u.startedAt);
}

qint64 AgentMachine::remaining(const Usage& u) const {
    return u.limitMs - elapsed(u);
}

int AgentMachine::warningsDue(const Usage& u) const {
    if (u.mode == UsageMode::Open)
        return 0;
    const qint64 left = remaining(u);
    // Counts the thresholds already reached. With the default list {600000, 300000, 60000} and
    // 240000 ms left, 600000 and 300000 are reached, so 2 are due.
    return int(std::count_if(warnAt.begin(), warnAt.end(), [&](qint64 at) { return left <= at; }));
}

Screen AgentMachine::screen() const {
    switch (current) {
    case AgentState::LockedIdle:
        return {};
    case AgentState::ExpiredLocked:
        // A prepaid usage here has run out of time. Otherwise the open usage was locked after the
        // grace period without the hub.
        return {true, TimeShown::None, 0,
                usage && usage->mode == UsageMode::Prepaid
                    ? QStringLiteral("Your time is up.")
                    : QStringLiteral("This PC lost its connection to the desk. "
                                     "Please see the cashier.")};
    case AgentState::OperatorLocked:
        return {true, TimeShown::None, 0, QStringLiteral("Locked by the cashier.")};
    case AgentState::InUse:
    case AgentState::Warned:
    case AgentState::Orphaned:
        break;
    }
    if (usage->mode == UsageMode::Open)
        return {false, TimeShown::Elapsed, elapsed(*usage), {}};
    // warningsGiven equals the number of thresholds reached, so warnAt[given - 1] is the latest
    // one. With the default list, 2 shows "5 minutes left."; a count beyond the list shows
    // nothing.
    const qsizetype given = usage->warningsGiven; // counted on the list the hub sent last
    const QString warning =
        given > 0 && given <= warnAt.size() ? warningText(warnAt[given - 1]) : QString();
    return {false, TimeShown::Remaining, std::max<qint64>(0, remaining(*usage)), warning};
}

void AgentMachine::send(Reaction& reaction, Body body) {
    // Ids are the prefix plus a counter that starts at 1 and rises with every message sent.
    reaction.outgoing.append(Message{settings.idPrefix + QString::number(++sent), std::move(body)});
}

void AgentMachine::refuse(Reaction& reaction, const QString& of, const QString& reason) {
    send(reaction, Nack{of, reason});
}

void AgentMachine::enter(AgentState next, Reaction& reaction) {
    // Entering the same state again sends nothing; each real change sends one Event, with usage id
    // and elapsed 0 when there is no usage.
    if (next == current)
        return;
    current = next;
    send(reaction, Event{current, usage ? usage->id : 0, usage ? elapsed(*usage) : 0});
}

// Puts a live usage in the state its time and the link call for.
void AgentMachine::settleRunning(Reaction& reaction) {
    Usage& u = *usage;
    // Prepaid expiry is checked first, so it locks whether or not the hub is connected.
    if (u.mode == UsageMode::Prepaid && remaining(u) <= 0)
        return enter(AgentState::ExpiredLocked, reaction);
    // orphanedAt is reset on each call until the state becomes Orphaned, so the grace runs from
    // entering Orphaned. With the default 900000 ms, an open usage orphaned at 1000 locks on the
    // first settle at or after 901000. A prepaid usage is never locked by the grace, only by its
    // time.
    if (!welcomed && current != AgentState::Orphaned)
        orphanedAt = lastNow;
    if (!welcomed && u.mode == UsageMode::Open && lastNow - orphanedAt >= grace)
        return enter(AgentState::ExpiredLocked, reaction);

    const int due = warningsDue(u);
    // warn is true only when a new threshold has been reached. The count can also fall, for
    // example after Extend raises the limit, and that sends nothing.
    const bool warn = due > u.warningsGiven;
    u.warningsGiven = due;
    const AgentState next =
        !welcomed ? AgentState::Orphaned : (due > 0 ? AgentState::Warned : AgentState::InUse);
    if (next != current)
        enter(next, reaction);
    else if (warn)
        send(reaction, Event{current, u.id, elapsed(u)});
}

void AgentMachine::advance(Reaction& reaction) {
    now();
    if (isRunning(current))
        settleRunning(reaction);
    else if (current == AgentState::OperatorLocked && usage->mode == UsageMode::Prepaid &&
             remaining(*usage) <= 0)
        enter(AgentState::ExpiredLocked, reaction);
}

Reaction AgentMachine::tick() {
    Reaction reaction;
    advance(reaction);
    return reaction;
}

Reaction AgentMachine::linkUp() {
    Reaction reaction;
    advance(reaction);
    // The usage counts as unwelcomed again until a Welcome arrives. The hello reports the state as
    // just settled, with the highest epoch seen.
    welcomed = false;
    send(reaction, Hello{settings.pcId, current, usage ? usage->id : 0, lastEpoch,
                         usage ? elapsed(*usage) : 0});
    return reaction;
}

Reaction AgentMachine::linkDown() {
    Reaction reaction;
    advance(reaction);
    loseLink(reaction);
    return reaction;
}

// Until the hub welcomes the agent again, a running usage is orphaned.
void AgentMachine::loseLink(Reaction& reaction) {
    welcomed = false;
    if (isRunning(current))
        settleRunning(reaction);
}

Reaction AgentMachine::receive(const QByteArray& frame) {
    Reaction reaction;
    advance(reaction);
    const auto parsed = parse(frame);
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
        // An unreadable frame gets a Nack with an empty id; the link is dropped and handled as
        // lost.
        refuse(reaction, {}, rejectionName(refusal->reason));
        reaction.dropLink = true;
        loseLink(reaction);
        return reaction;
    }
    handle(std::get<Message>(parsed), reaction);
    return reaction;
}

void AgentMachine::remember(const QString& id, const Message& answer) {
    answers.insert(id, answer);
    answerOrder.append(id);
    if (answerOrder.size() > kRememberedIds)
        answers.remove(answerOrder.takeFirst());
}

void AgentMachine::handle(const Message& message, Reaction& reaction) {
    const Body& body = message.body;
    if (std::holds_alternative<Ack>(body) || std::holds_alternative<Nack>(body))
        return; // answers to the agent's own messages; resending is the link's business
    if (const auto* welcome = std::get_if<Welcome>(&body)) {
        // A Welcome replaces the grace and the warning thresholds. A running usage is settled at
        // once, so Orphaned returns to InUse or Warned.
        grace = welcome->graceMs;
        warnAt = welcome->warnAtMs;
        welcomed = true;
        if (isRunning(current))
            settleRunning(reaction);
        return;
    }
    const std::optional<qint64> epoch = commandEpoch(body);
    if (!epoch) { // an agent's message coming from the hub
        refuse(reaction, message.id, QStringLiteral("unexpected_type"));
        reaction.dropLink = true;
        loseLink(reaction);
        return;
    }
    // A repeated command id gets its stored answer again and is not applied a second time.
    if (const auto answered = answers.find(message.id); answered != answers.end()) {
        reaction.outgoing.append(*answered);
        return;
    }
    // The answer goes ahead of any events apply adds, though its id number is taken after theirs.
    const qsizetype answerAt = reaction.outgoing.size();
    std::optional<QString> refused;
    // Epochs must strictly rise, so an equal epoch is stale. lastEpoch is raised before apply, so
    // a command that apply refuses still uses up its epoch.
    if (*epoch <= lastEpoch) {
        refused = QStringLiteral("stale_epoch");
    } else {
        lastEpoch = *epoch;
        refused = apply(body, reaction);
    }
    const Message answer{settings.idPrefix + QString::number(++sent),
                         refused ? Body(Nack{message.id, *refused}) : Body(Ack{message.id})};
    reaction.outgoing.insert(answerAt, answer);
    remember(message.id, answer);
}

std::optional<QString> AgentMachine::apply(const Body& command, Reaction& reaction) {
    return std::visit(Overloaded{
                          [&](const StartUsage& start) -> std::optional<QString> {
                              // A repeated start of the same usage keeps the warnings already
                              // shown; a new usage starts from none.
                              const int given =
                                  usage && usage->id == start.usageId ? usage->warningsGiven : 0;
                              usage = Usage{start.usageId,   start.mode, start.limitMs,
                                            start.elapsedMs, lastNow,    given};
                              // From any state, including ExpiredLocked and OperatorLocked, this
                              // settles the usage, so a start unlocks. A prepaid start with no
                              // time left goes straight to ExpiredLocked.
                              settleRunning(reaction);
                              return std::nullopt;
                          },
                          [&](const Extend& extend) -> std::optional<QString> {
                              if (!usage)
                                  return QStringLiteral("no_usage");
                              if (usage->id != extend.usageId)
                                  return QStringLiteral("other_usage");
                              if (usage->mode != UsageMode::Prepaid)
                                  return QStringLiteral("not_prepaid");
                              if (current == AgentState::ExpiredLocked)
                                  return QStringLiteral("expired"); // a fresh start_usage unlocks
                              // The limit is replaced, not added to. A limit below the time
                              // already used expires the usage on the following advance.
                              usage->limitMs = extend.limitMs;
                              advance(reaction);
                              return std::nullopt;
                          },
                          [&](const EndUsage& end) -> std::optional<QString> {
                              // With no usage an end is accepted, so repeating one after the usage
                              // is gone does no harm.
                              if (usage && usage->id != end.usageId)
                                  return QStringLiteral("other_usage");
                              usage.reset();
                              enter(AgentState::LockedIdle, reaction);
                              return std::nullopt;
                          },
                          [&](const Lock&) -> std::optional<QString> {
                              // Outside the running states a lock is accepted and changes nothing.
                              if (isRunning(current))
                                  enter(AgentState::OperatorLocked, reaction);
                              return std::nullopt;
                          },
                          [&](const Unlock&) -> std::optional<QString> {
                              if (current == AgentState::LockedIdle)
                                  return QStringLiteral("no_usage");
                              if (current == AgentState::ExpiredLocked)
                                  return QStringLiteral("expired");
                              // From OperatorLocked this returns to InUse, Warned or Orphaned as
                              // the time and the link call for.
                              settleRunning(reaction);
                              return std::nullopt;
                          },
                          [&](const TextMessage& text) -> std::optional<QString> {
                              reaction.messagesForCustomer.append(text.text);
                              return std::nullopt;
                          },
                          [&](const Logoff&) -> std::optional<QString> {
                              reaction.actions.append(SystemAction::Logoff);
                              return std::nullopt;
                          },
                          [&](const Shutdown&) -> std::optional<QString> {
                              reaction.actions.append(SystemAction::Shutdown);
                              return std::nullopt;
                          },
                          [&](const Reboot&) -> std::optional<QString> {
                              reaction.actions.append(SystemAction::Reboot);
                              return std::nullopt;
                          },
                          [&](const auto&) -> std::optional<QString> {
                              return QStringLiteral("unexpected_type");
                          },
                      },
                      command);
}

} // namespace agent

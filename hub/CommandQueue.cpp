/*
 * Keeps one PC's commands in a list with at most one in flight: push coalesces the list by kind,
 * next stamps and sends its head, settle or retry resolves that send, and linkLost either puts it
 * back at the front or drops it.
 */
#include "hub/CommandQueue.h"

#include <algorithm>

namespace hub {

using namespace agent::protocol;

namespace {

enum class Kind { Usage, LockOrUnlock, OneShot };

Kind kindOf(const Body& body) {
    if (std::holds_alternative<StartUsage>(body) || std::holds_alternative<EndUsage>(body) ||
        std::holds_alternative<Extend>(body))
        return Kind::Usage;
    if (std::holds_alternative<Lock>(body) || std::holds_alternative<Unlock>(body))
        return Kind::LockOrUnlock;
    return Kind::OneShot;
}

Body stamped(Body body, qint64 epoch) {
    std::visit(
        [epoch](auto& command) {
            // Only command types that carry an epoch field get one, yet next() advances the
            // counter for every send.
            if constexpr (requires { command.epoch; })
                command.epoch = epoch;
        },
        body);
    return body;
}

} // namespace

CommandQueue::CommandQueue(QString idPrefix) : idPrefix(std::move(idPrefix)) {}

void CommandQueue::observeEpoch(qint64 agentEpoch) {
    lastEpoch = std::max(lastEpoch, agentEpoch);
}

void CommandQueue::push(Body command) {
    const Kind kind = kindOf(command);
    // Example: with [Extend, Lock] queued, a new Extend gives [Lock, Extend]; a new EndUsage
    // instead removes every queued start, end and extend and gives [Lock, EndUsage].
    if (std::holds_alternative<Extend>(command)) // a new limit for the usage a start gives
        queued.removeIf(
            [](const Body& waiting) { return std::holds_alternative<Extend>(waiting); });
    else if (kind != Kind::OneShot)
        queued.removeIf([kind](const Body& waiting) { return kindOf(waiting) == kind; });
    queued.append(std::move(command));
}

std::optional<Message> CommandQueue::next() {
    if (inFlight || queued.isEmpty())
        return std::nullopt;
    inFlight = Sent{
        Message{idPrefix + QString::number(++sentCount), stamped(queued.takeFirst(), ++lastEpoch)},
        1};
    return inFlight->message;
}

std::optional<Message> CommandQueue::settle(const QString& answeredId) {
    if (!inFlight || inFlight->message.id != answeredId)
        return std::nullopt;
    const Message settled = inFlight->message;
    inFlight.reset();
    return settled;
}

std::optional<Message> CommandQueue::retry(bool* gaveUp) {
    *gaveUp = false;
    if (!inFlight)
        return std::nullopt;
    // sends starts at 1, so with kRetries 3 the first three calls resend (sends 2, 3, 4) and the
    // fourth gives up: four sends in all.
    if (inFlight->sends > kRetries) {
        inFlight.reset();
        *gaveUp = true;
        return std::nullopt;
    }
    ++inFlight->sends;
    return inFlight->message;
}

bool CommandQueue::linkLost() {
    bool dropped = false;
    if (inFlight) {
        const Body body = inFlight->message.body;
        inFlight.reset();
        const Kind kind = kindOf(body);
        // A usage or lock command goes back only if nothing of its kind was queued after it;
        // next() then gives it a new id and epoch.
        if (kind == Kind::OneShot)
            dropped = true;
        else if (std::none_of(queued.begin(), queued.end(),
                              [kind](const Body& waiting) { return kindOf(waiting) == kind; }))
            queued.prepend(body); // unless a newer one of its kind replaced it meanwhile
    }
    // Queued one-shots are dropped as well as the one in flight.
    return queued.removeIf([](const Body& waiting) { return kindOf(waiting) == Kind::OneShot; }) >
               0 ||
           dropped;
}

} // namespace hub

/*
 * Turns a PC's status into the desk's wording. Being offline is checked first, then being
 * unconfirmed, and only then the agent's state, so an offline PC reads "Offline" whatever state it
 * last reported.
 */
#include "shell/PcStates.h"

namespace pcstates {

QString text(const hub::PcStatus& pc) {
    using agent::protocol::AgentState;
    if (!pc.online)
        return QStringLiteral("Offline");
    if (pc.unconfirmed)
        return QStringLiteral("Unconfirmed");
    switch (pc.state) {
    case AgentState::LockedIdle:
        return QStringLiteral("Online – locked");
    case AgentState::InUse:
    case AgentState::Orphaned: // its link is back; the hub's numbers follow at once
        return QStringLiteral("Online – in use");
    case AgentState::Warned:
        return QStringLiteral("Time nearly up");
    case AgentState::ExpiredLocked:
        return QStringLiteral("Time up – locked");
    case AgentState::OperatorLocked:
        return QStringLiteral("Locked by cashier");
    }
    // A state value outside the listed cases reads plain "Online".
    return QStringLiteral("Online");
}

} // namespace pcstates

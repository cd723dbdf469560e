/*
 * Builds a labelled list of protocol messages, at least one of each kind, each paired with an id
 * string. The edge cases include empty and missing help text, quotes, a newline and non-ASCII
 * letters, a Nack with an empty id, a Welcome without warnings, and zero values. One StartUsage
 * has every number at kMaxCount, and one text is exactly kMaxTextChars long.
 */
#include "tests/agent/SampleMessages.h"

using namespace agent::protocol;

// The labels are string literals, so the const char* pointers stay valid after the list is
// returned.
QList<std::pair<const char*, Message>> sampleMessages() {
    // kMaxTextChars copies of 'x', the length of the "longest message" entry.
    const QString longest(kMaxTextChars, u'x');
    return {
        {"hello idle", {"a1", Hello{"pc-07", AgentState::LockedIdle, 0, 0, 0}}},
        {"hello in use", {"a2", Hello{"PC_12.floor:2", AgentState::Orphaned, 42, 17, 3600000}}},
        {"event", {"a3", Event{AgentState::Warned, 42, 1200000}}},
        {"help request", {"a4", HelpRequest{QStringLiteral("Printer jammed, \"urgent\"\nthanks")}}},
        {"help request, no text", {"a5", HelpRequest{}}},
        {"ack", {"h1", Ack{"a1"}}},
        {"nack", {"a6", Nack{"h9", "stale_epoch"}}},
        {"nack of an unreadable frame", {"a7", Nack{"", "not_json"}}},
        {"welcome", {"h2", Welcome{900000, {600000, 300000, 60000}}}},
        {"welcome without warnings", {"h3", Welcome{0, {}}}},
        {"start prepaid", {"h4", StartUsage{42, 3, UsageMode::Prepaid, 900000, 0}}},
        {"start open", {"h5", StartUsage{43, 4, UsageMode::Open, 0, 125000}}},
        {"start at the largest numbers",
         {"h6", StartUsage{kMaxCount, kMaxCount, UsageMode::Prepaid, kMaxCount, kMaxCount}}},
        {"extend", {"h7", Extend{42, 5, 1800000}}},
        {"end usage", {"h8", EndUsage{42, 6, "checkout"}}},
        {"lock", {"h9", Lock{7}}},
        {"unlock", {"h10", Unlock{8}}},
        {"message", {"h11", TextMessage{9, QStringLiteral("Café closes in 10 min — ☕")}}},
        {"longest message", {"h12", TextMessage{10, longest}}},
        {"logoff", {"h13", Logoff{11}}},
        {"shutdown", {"h14", Shutdown{12}}},
        {"reboot", {"h15", Reboot{13}}},
    };
}

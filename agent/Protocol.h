#pragma once
// The messages between a PC's agent and the hub: one JSON object per frame,
// {"v":1,"type":...,"id":...,"body":{...}}. The parser is strict: a frame is either read whole
// into a typed message or rejected with the reason and the field, never half-read. It accepts only
// the writer's own form of a message, so every accepted frame writes back byte for byte.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <variant>

namespace agent::protocol {

inline constexpr int kVersion = 1;
inline constexpr qsizetype kMaxFrameBytes = 64 * 1024;
inline constexpr qsizetype kMaxIdChars = 64;     // message ids, PC ids
inline constexpr qsizetype kMaxWordChars = 64;   // reasons, end-of-usage causes
inline constexpr qsizetype kMaxTextChars = 2000; // texts for the customer or the cashier
inline constexpr qsizetype kMaxWarnings = 8;
// Numbers travel as JSON doubles; beyond this an integer is no longer exact.
inline constexpr qint64 kMaxCount = (qint64(1) << 53) - 1;

enum class AgentState { LockedIdle, InUse, Warned, ExpiredLocked, OperatorLocked, Orphaned };
enum class UsageMode { Prepaid, Open };

QString stateName(AgentState state);

// Agent to hub.
struct Hello {
    QString pcId;
    AgentState state = AgentState::LockedIdle;
    qint64 usageId = 0; // 0: no usage
    qint64 epoch = 0;
    qint64 elapsedMs = 0;
    bool operator==(const Hello&) const = default;
};
struct Event { // a change the agent made or a warning it showed
    AgentState state = AgentState::LockedIdle;
    qint64 usageId = 0;
    qint64 elapsedMs = 0;
    bool operator==(const Event&) const = default;
};
struct HelpRequest {
    QString text; // may be empty
    bool operator==(const HelpRequest&) const = default;
};

// Either way.
struct Ack {
    QString of;
    bool operator==(const Ack&) const = default;
};
struct Nack {
    QString of; // empty when the refused frame could not be read
    QString reason;
    bool operator==(const Nack&) const = default;
};

// Hub to agent. Every command but welcome carries the PC's epoch, which rises with each command.
struct Welcome {
    qint64 graceMs = 0;
    QList<qint64> warnAtMs; // strictly falling, each above zero
    bool operator==(const Welcome&) const = default;
};
struct StartUsage {
    qint64 usageId = 0;
    qint64 epoch = 0;
    UsageMode mode = UsageMode::Open;
    qint64 limitMs = 0; // prepaid only; absent on the wire for an open usage
    qint64 elapsedMs = 0;
    bool operator==(const StartUsage&) const = default;
};
struct Extend { // the usage's new whole limit, so a repeat changes nothing
    qint64 usageId = 0;
    qint64 epoch = 0;
    qint64 limitMs = 0;
    bool operator==(const Extend&) const = default;
};
struct EndUsage {
    qint64 usageId = 0;
    qint64 epoch = 0;
    QString reason;
    bool operator==(const EndUsage&) const = default;
};
// Commands that carry nothing but their epoch; the tag keeps them apart.
template <int Tag> struct EpochCommand {
    qint64 epoch = 0;
    bool operator==(const EpochCommand&) const = default;
};
using Lock = EpochCommand<0>;
using Unlock = EpochCommand<1>;
using Logoff = EpochCommand<2>;
using Shutdown = EpochCommand<3>;
using Reboot = EpochCommand<4>;
struct TextMessage {
    qint64 epoch = 0;
    QString text;
    bool operator==(const TextMessage&) const = default;
};

using Body = std::variant<Hello, Event, HelpRequest, Ack, Nack, Welcome, StartUsage, Extend,
                          EndUsage, Lock, Unlock, TextMessage, Logoff, Shutdown, Reboot>;

struct Message {
    QString id;
    Body body;
    bool operator==(const Message&) const = default;
};

enum class Rejection {
    FrameTooLarge,
    NotJson,
    NotAnObject,
    UnknownVersion,
    UnknownType,
    MissingField,
    UnknownField,
    WrongType,
    OutOfRange,
    BadText,
    NotCanonical,
};

struct Refusal {
    Rejection reason = Rejection::NotJson;
    QString field; // "body.limit_ms"; empty when the frame as a whole is refused
    bool operator==(const Refusal&) const = default;
};

// The short word sent back in a nack, e.g. "missing_field".
QString rejectionName(Rejection reason);

std::variant<Message, Refusal> parse(const QByteArray& frame);
QByteArray write(const Message& message);

// The wire name of a body's type, e.g. "start_usage".
QString typeName(const Body& body);

// The epoch a hub command carries; none for welcome, acks, nacks and the agent's own messages.
std::optional<qint64> commandEpoch(const Body& body);

} // namespace agent::protocol

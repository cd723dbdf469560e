#pragma once
// What a till and quillmere-hubd say to each other over their link: one JSON object per frame with
// a "type". The till sends the PcControl commands; the hub sends every PC's status and the events
// the till must see. Frames are read strictly: a wrong type, a missing or out-of-range field
// gives nothing, never a half-read command.
#include "hub/PcControl.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

namespace hub::operators {

// Till to hub.
struct StartUsage {
    QString computer;
    qint64 usageId = 0;
    std::optional<qint64> limitMs;
    qint64 elapsedMs = 0;
    bool operator==(const StartUsage&) const = default;
};
struct EndUsage {
    QString computer;
    qint64 usageId = 0;
    QString reason;
    bool operator==(const EndUsage&) const = default;
};
enum class PcAction { Lock, Unlock, Logoff, Shutdown };
struct Act {
    QString computer;
    PcAction action = PcAction::Lock;
    bool operator==(const Act&) const = default;
};
struct Message {
    QString computer;
    QString text;
    bool operator==(const Message&) const = default;
};
struct Pairing {
    bool open = false;
    bool operator==(const Pairing&) const = default;
};
struct ConfirmPairing {
    int ticket = 0;
    QString computer;
    bool operator==(const ConfirmPairing&) const = default;
};
struct Unpair {
    QString computer;
    bool operator==(const Unpair&) const = default;
};
using Command = std::variant<StartUsage, EndUsage, Act, Message, Pairing, ConfirmPairing, Unpair>;

QByteArray writeCommand(const Command& command);
std::optional<Command> readCommand(const QByteArray& frame);

// Hub to till.
struct AllPcs {
    QList<PcStatus> pcs;
    bool operator==(const AllPcs&) const = default;
};
struct PcUpdate {
    PcStatus pc;
    bool operator==(const PcUpdate&) const = default;
};
struct CandidateGone {
    int ticket = 0;
    bool operator==(const CandidateGone&) const = default;
};
struct PairingResult {
    int ticket = 0;
    bool paired = false;
    bool operator==(const PairingResult&) const = default;
};
struct Help {
    QString computer, text;
    bool operator==(const Help&) const = default;
};
struct Interrupted {
    QString computer;
    qint64 usageId = 0;
    bool operator==(const Interrupted&) const = default;
};
struct Tamper {
    QString computer;
    bool operator==(const Tamper&) const = default;
};
struct Refused {
    QString computer, command, reason;
    bool operator==(const Refused&) const = default;
};
using Notice = std::variant<AllPcs, PcUpdate, PairingCandidate, CandidateGone, PairingResult, Help,
                            Interrupted, Tamper, Refused>;

QByteArray writeNotice(const Notice& notice);
std::optional<Notice> readNotice(const QByteArray& frame);

} // namespace hub::operators

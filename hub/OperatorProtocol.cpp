/*
 * Turns till commands and hub notices into compact JSON frames and back. Writing visits the
 * variant and builds one object per alternative. Reading parses the frame into a Reader,
 * dispatches on "type", pulls each expected field through it, and returns a value only when
 * finished finds no fault and no unread field. Both directions use statusObject and readStatus for
 * a PC's status, so they agree on its fields.
 */
#include "hub/OperatorProtocol.h"

#include "agent/Overloaded.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>

namespace hub::operators {

using agent::protocol::AgentState;
using agent::protocol::kMaxCount;
using agent::protocol::kMaxTextChars;
using agent::protocol::kMaxWordChars;

namespace {

// Frames larger than 1 MiB are rejected before JSON parsing.
constexpr qsizetype kMaxFrameBytes = 1024 * 1024;
constexpr qsizetype kMaxNameChars = 64;
// Caps the entries a "pcs" array may hold.
constexpr qsizetype kMaxPcs = 4096;

// The one table that both writeCommand and readCommand use, so an action is written and read with
// the same word.
const QList<std::pair<PcAction, QString>> kActions{{PcAction::Lock, "lock"},
                                                   {PcAction::Unlock, "unlock"},
                                                   {PcAction::Logoff, "logoff"},
                                                   {PcAction::Shutdown, "shutdown"}};

// Reads fields off one object; any fault sticks, and fields nobody asked for are a fault too.
class Reader {
public:
    explicit Reader(QJsonObject object) : object(std::move(object)) {}

    // A non-string reads as an empty string and faults; empty text faults too unless mayBeEmpty,
    // and maxChars counts QString characters, that is UTF-16 units.
    QString text(const QString& key, qsizetype maxChars, bool mayBeEmpty = false) {
        const QJsonValue value = take(key);
        const QString read = value.toString();
        ok = ok && value.isString() && read.size() <= maxChars && (mayBeEmpty || !read.isEmpty());
        return read;
    }
    qint64 count(const QString& key) {
        const QJsonValue value = take(key);
        const double number = value.toDouble(-1);
        ok = ok && value.isDouble() && number >= 0 && number <= double(kMaxCount) &&
             std::trunc(number) == number;
        return ok ? qint64(number) : 0;
    }
    std::optional<qint64> maybeCount(const QString& key) {
        // An explicit null means no value; a missing key falls through to count, which faults it.
        // Example: {"limit_ms":null} gives nullopt, while a frame without "limit_ms" fails.
        if (object.value(key).isNull() && object.contains(key)) {
            take(key);
            return std::nullopt;
        }
        return count(key);
    }
    bool flag(const QString& key) {
        const QJsonValue value = take(key);
        ok = ok && value.isBool();
        return value.toBool();
    }
    QJsonArray array(const QString& key) {
        const QJsonValue value = take(key);
        // An array with more than kMaxPcs entries faults.
        ok = ok && value.isArray() && value.toArray().size() <= kMaxPcs;
        return value.toArray();
    }
    QJsonValue value(const QString& key) { return take(key); } // the caller checks its form
    // Every key read goes into used and reading a missing key already faults, so equal sizes mean
    // the object has no key nobody asked for; a start_usage with an extra "note" field fails here.
    bool done() const { return ok && used.size() == object.size(); }
    void fail() { ok = false; }

private:
    QJsonValue take(const QString& key) {
        ok = ok && object.contains(key);
        used.insert(key);
        return object.value(key);
    }

    QJsonObject object;
    QSet<QString> used;
    bool ok = true;
};

// Only a top-level JSON object gives a Reader; parse errors, arrays and scalars give nothing.
std::optional<Reader> readerOf(const QByteArray& frame) {
    if (frame.size() > kMaxFrameBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return Reader(document.object());
}

QByteArray written(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject statusObject(const PcStatus& pc) {
    // Ids and times go out as doubles because JSON numbers are doubles; count reads them back only
    // up to kMaxCount.
    return {{"computer", pc.computer},
            {"online", pc.online},
            {"state", agent::protocol::stateName(pc.state)},
            {"usage_id", double(pc.usageId)},
            {"elapsed_ms", double(pc.elapsedMs)},
            {"unconfirmed", pc.unconfirmed}};
}

std::optional<PcStatus> readStatus(const QJsonValue& value) {
    // A non-object value becomes an empty object here, so every field read faults; the isObject
    // check below rejects it as well.
    Reader reader(value.toObject());
    PcStatus pc;
    pc.computer = reader.text("computer", kMaxNameChars);
    pc.online = reader.flag("online");
    const QString state = reader.text("state", kMaxNameChars);
    pc.usageId = reader.count("usage_id");
    pc.elapsedMs = reader.count("elapsed_ms");
    pc.unconfirmed = reader.flag("unconfirmed");
    // The state word must equal the name of one of these six states, otherwise the whole status is
    // rejected.
    bool known = false;
    for (AgentState candidate :
         {AgentState::LockedIdle, AgentState::InUse, AgentState::Warned, AgentState::ExpiredLocked,
          AgentState::OperatorLocked, AgentState::Orphaned})
        if (agent::protocol::stateName(candidate) == state) {
            pc.state = candidate;
            known = true;
        }
    if (!value.isObject() || !known || !reader.done())
        return std::nullopt;
    return pc;
}

// The last step of every read: the fields are already read into value, and done() decides whether
// any of it is returned.
template <typename T> std::optional<T> finished(Reader& reader, T value) {
    return reader.done() ? std::optional<T>(std::move(value)) : std::nullopt;
}

} // namespace

QByteArray writeCommand(const Command& command) {
    return written(std::visit(
        agent::Overloaded{
            [](const StartUsage& start) {
                return QJsonObject{
                    {"type", "start_usage"},
                    {"computer", start.computer},
                    {"usage_id", double(start.usageId)},
                    {"limit_ms", start.limitMs ? QJsonValue(double(*start.limitMs)) : QJsonValue()},
                    {"elapsed_ms", double(start.elapsedMs)}};
            },
            [](const EndUsage& end) {
                return QJsonObject{{"type", "end_usage"},
                                   {"computer", end.computer},
                                   {"usage_id", double(end.usageId)},
                                   {"reason", end.reason}};
            },
            [](const Act& act) {
                // The wire word comes from kActions, the same table readCommand matches against.
                QString name;
                for (const auto& [action, word] : kActions)
                    if (action == act.action)
                        name = word;
                return QJsonObject{{"type", name}, {"computer", act.computer}};
            },
            [](const Message& message) {
                return QJsonObject{
                    {"type", "message"}, {"computer", message.computer}, {"text", message.text}};
            },
            [](const Pairing& pairing) {
                return QJsonObject{{"type", pairing.open ? "open_pairing" : "close_pairing"}};
            },
            [](const ConfirmPairing& confirm) {
                return QJsonObject{{"type", "confirm_pairing"},
                                   {"ticket", confirm.ticket},
                                   {"computer", confirm.computer}};
            },
            [](const Unpair& unpair) {
                return QJsonObject{{"type", "unpair"}, {"computer", unpair.computer}};
            },
        },
        command));
}

std::optional<Command> readCommand(const QByteArray& frame) {
    std::optional<Reader> opened = readerOf(frame);
    if (!opened)
        return std::nullopt;
    Reader& reader = *opened;
    // The type is read like any other field, so it counts as used; a frame with no type or an
    // empty one matches no branch and ends in nullopt.
    const QString type = reader.text("type", kMaxNameChars);
    if (type == "start_usage") {
        StartUsage start;
        start.computer = reader.text("computer", kMaxNameChars);
        start.usageId = reader.count("usage_id");
        start.limitMs = reader.maybeCount("limit_ms");
        start.elapsedMs = reader.count("elapsed_ms");
        // Example:
        // {"type":"start_usage","computer":"PC1","usage_id":7,"limit_ms":null,"elapsed_ms":0}
        // gives a StartUsage for PC1 with no limit; leaving out elapsed_ms gives nothing.
        return finished<Command>(reader, start);
    }
    if (type == "end_usage") {
        EndUsage end;
        end.computer = reader.text("computer", kMaxNameChars);
        end.usageId = reader.count("usage_id");
        end.reason = reader.text("reason", kMaxWordChars);
        return finished<Command>(reader, end);
    }
    for (const auto& [action, word] : kActions)
        if (type == word)
            return finished<Command>(reader, Act{reader.text("computer", kMaxNameChars), action});
    if (type == "message") {
        Message message;
        message.computer = reader.text("computer", kMaxNameChars);
        message.text = reader.text("text", kMaxTextChars);
        return finished<Command>(reader, message);
    }
    if (type == "open_pairing" || type == "close_pairing")
        return finished<Command>(reader, Pairing{type == "open_pairing"});
    if (type == "confirm_pairing") {
        ConfirmPairing confirm;
        // The clamp keeps a count larger than INT_MAX from overflowing the int conversion.
        confirm.ticket = int(std::min<qint64>(reader.count("ticket"), INT_MAX));
        confirm.computer = reader.text("computer", kMaxNameChars);
        return finished<Command>(reader, confirm);
    }
    if (type == "unpair")
        return finished<Command>(reader, Unpair{reader.text("computer", kMaxNameChars)});
    return std::nullopt;
}

QByteArray writeNotice(const Notice& notice) {
    return written(std::visit(
        agent::Overloaded{
            [](const AllPcs& all) {
                QJsonArray pcs;
                for (const PcStatus& pc : all.pcs)
                    pcs.append(statusObject(pc));
                return QJsonObject{{"type", "pcs"}, {"pcs", pcs}};
            },
            [](const PcUpdate& update) {
                return QJsonObject{{"type", "pc"}, {"pc", statusObject(update.pc)}};
            },
            [](const PairingCandidate& candidate) {
                return QJsonObject{
                    {"type", "pairing_candidate"},
                    {"ticket", candidate.ticket},
                    {"pc_id", candidate.pcId},
                    {"code", candidate.code},
                    {"fingerprint", QString::fromLatin1(candidate.fingerprint.toHex())}};
            },
            [](const CandidateGone& gone) {
                return QJsonObject{{"type", "pairing_candidate_gone"}, {"ticket", gone.ticket}};
            },
            [](const PairingResult& result) {
                return QJsonObject{{"type", "pairing_result"},
                                   {"ticket", result.ticket},
                                   {"paired", result.paired}};
            },
            [](const Help& help) {
                return QJsonObject{
                    {"type", "help"}, {"computer", help.computer}, {"text", help.text}};
            },
            [](const Interrupted& interrupted) {
                return QJsonObject{{"type", "usage_interrupted"},
                                   {"computer", interrupted.computer},
                                   {"usage_id", double(interrupted.usageId)}};
            },
            [](const Tamper& tamper) {
                return QJsonObject{{"type", "tamper_alert"}, {"computer", tamper.computer}};
            },
            [](const Refused& refused) {
                return QJsonObject{{"type", "command_refused"},
                                   {"computer", refused.computer},
                                   {"command", refused.command},
                                   {"reason", refused.reason}};
            },
        },
        notice));
}

std::optional<Notice> readNotice(const QByteArray& frame) {
    std::optional<Reader> opened = readerOf(frame);
    if (!opened)
        return std::nullopt;
    Reader& reader = *opened;
    const QString type = reader.text("type", kMaxNameChars);
    if (type == "pcs") {
        AllPcs all;
        // One unreadable status rejects the whole list rather than dropping just that PC.
        for (const QJsonValue& value : reader.array("pcs")) {
            const auto pc = readStatus(value);
            if (!pc)
                return std::nullopt;
            all.pcs.append(*pc);
        }
        return finished<Notice>(reader, all);
    }
    if (type == "pc") {
        // value() marks "pc" used without checking its form; readStatus does that, and a missing
        // "pc" faults both.
        const auto pc = readStatus(reader.value("pc"));
        return pc ? finished<Notice>(reader, PcUpdate{*pc}) : std::nullopt;
    }
    if (type == "pairing_candidate") {
        PairingCandidate candidate;
        candidate.ticket = int(std::min<qint64>(reader.count("ticket"), INT_MAX));
        candidate.pcId = reader.text("pc_id", agent::protocol::kMaxIdChars);
        // The code may have at most 6 characters, and the fingerprint at most 64 hex characters
        // that must decode to exactly 32 bytes, or the notice is rejected.
        candidate.code = reader.text("code", 6);
        candidate.fingerprint = QByteArray::fromHex(reader.text("fingerprint", 64).toLatin1());
        if (candidate.fingerprint.size() != 32)
            reader.fail();
        return finished<Notice>(reader, candidate);
    }
    if (type == "pairing_candidate_gone")
        return finished<Notice>(
            reader, CandidateGone{int(std::min<qint64>(reader.count("ticket"), INT_MAX))});
    if (type == "pairing_result") {
        PairingResult result;
        result.ticket = int(std::min<qint64>(reader.count("ticket"), INT_MAX));
        result.paired = reader.flag("paired");
        return finished<Notice>(reader, result);
    }
    if (type == "help") {
        Help help;
        help.computer = reader.text("computer", kMaxNameChars);
        // Help is the one text here that may be empty.
        help.text = reader.text("text", kMaxTextChars, true);
        return finished<Notice>(reader, help);
    }
    if (type == "usage_interrupted") {
        Interrupted interrupted;
        interrupted.computer = reader.text("computer", kMaxNameChars);
        interrupted.usageId = reader.count("usage_id");
        return finished<Notice>(reader, interrupted);
    }
    if (type == "tamper_alert")
        return finished<Notice>(reader, Tamper{reader.text("computer", kMaxNameChars)});
    if (type == "command_refused") {
        Refused refused;
        refused.computer = reader.text("computer", kMaxNameChars);
        refused.command = reader.text("command", kMaxWordChars);
        refused.reason = reader.text("reason", kMaxWordChars);
        return finished<Notice>(reader, refused);
    }
    // An unknown type gives nothing.
    return std::nullopt;
}

} // namespace hub::operators

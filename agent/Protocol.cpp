/*
 * Reads and writes protocol frames. parse checks the size and JSON shape, then reads the envelope
 * fields v, type, id and body with one FieldReader. It looks the type up in kTypeNames and hands
 * the body object to the reader at the same index in kReaders, under a second FieldReader prefixed
 * "body.". kTypeNames, kReaders and the visitor in fields all follow Body's alternative order, and
 * kStateNames follows AgentState's order. A parsed message is finally written back and compared
 * with the input bytes, so only frames equal to write's output are accepted.
 */
#include "agent/Protocol.h"
#include "agent/Overloaded.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <array>
#include <cmath>

namespace agent::protocol {

namespace {

// In the order of Body's alternatives.
constexpr std::array<const char*, std::variant_size_v<Body>> kTypeNames = {
    "hello",     "event", "help_request", "ack",     "nack",   "welcome",  "start_usage", "extend",
    "end_usage", "lock",  "unlock",       "message", "logoff", "shutdown", "reboot"};

// Indexed by AgentState's value, so its order must match the enum's; state() casts the matched
// index back to AgentState.
constexpr std::array<const char*, 6> kStateNames = {
    "LOCKED_IDLE", "IN_USE", "WARNED", "EXPIRED_LOCKED", "OPERATOR_LOCKED", "ORPHANED"};

// Characters allowed in ids and state names: ASCII letters, digits and . _ : -.
bool isIdChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'_' || c == u':' || c == u'-';
}

// Reasons and modes allow only lowercase ASCII letters, digits and underscore.
bool isWordChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Reads one JSON object's fields; the first fault sticks and later reads give defaults, so a
// message is either read whole or refused at its first bad field.
class FieldReader {
public:
    FieldReader(QJsonObject source, QString prefix)
        : source(std::move(source)), prefix(std::move(prefix)) {}

    // A missing key fails MissingField in take and yields 0; a present value goes through asCount.
    qint64 count(const char* key, qint64 min) {
        const QJsonValue value = take(key);
        return value.isUndefined() ? 0 : asCount(key, value, min);
    }

    // A field this message must not have, e.g. a limit on an open usage.
    void absent(const char* key) {
        // Does not mark the key used; it only reports a present key as UnknownField under its own
        // name.
        if (source.contains(QLatin1String(key)))
            fail(Rejection::UnknownField, key);
    }

    // Ids are 1 to kMaxIdChars characters long, or 0 to that length when allowEmpty is set.
    QString ident(const char* key, bool allowEmpty = false) {
        return string(key, allowEmpty ? 0 : 1, kMaxIdChars, isIdChar);
    }
    QString word(const char* key) { return string(key, 1, kMaxWordChars, isWordChar); }
    // Any characters, empty included, up to kMaxWordChars; parse reads the type with it, so an
    // unknown type is refused as UnknownType rather than BadText.
    QString name(const char* key) {
        return string(key, 0, kMaxWordChars, [](QChar) { return true; });
    }
    // Newlines are kept, but every other control character, such as a tab, fails BadText.
    QString text(const char* key, qsizetype minChars) {
        return string(key, minChars, kMaxTextChars,
                      [](QChar c) { return c == u'\n' || c.category() != QChar::Other_Control; });
    }

    // An unlisted name such as "BUSY" fails OutOfRange; every failed read returns LockedIdle,
    // which the refusal from finish then discards.
    AgentState state(const char* key) {
        const QString name = string(key, 1, kMaxIdChars, isIdChar);
        if (failed())
            return AgentState::LockedIdle;
        for (std::size_t i = 0; i < kStateNames.size(); ++i)
            if (name == QLatin1String(kStateNames[i]))
                return AgentState(i);
        fail(Rejection::OutOfRange, key);
        return AgentState::LockedIdle;
    }

    // Only "open" and "prepaid" are accepted; any other word fails OutOfRange unless an earlier
    // fault already stuck, and every failing path returns Prepaid.
    UsageMode mode(const char* key) {
        const QString name = string(key, 1, kMaxWordChars, isWordChar);
        if (name == u"open")
            return UsageMode::Open;
        if (name != u"prepaid" && !failed())
            fail(Rejection::OutOfRange, key);
        return UsageMode::Prepaid;
    }

    // A missing body fails MissingField and a non-object fails WrongType; both return an empty
    // object.
    QJsonObject object(const char* key) {
        const QJsonValue value = take(key);
        if (!value.isUndefined() && !value.isObject())
            fail(Rejection::WrongType, key);
        return value.toObject();
    }

    // Falling durations above zero, as warnings are given.
    QList<qint64> fallingDurations(const char* key) {
        // A missing key has already failed in take and gives an empty list; an empty array is
        // accepted.
        const QJsonValue value = take(key);
        QList<qint64> result;
        if (value.isUndefined())
            return result;
        if (!value.isArray()) {
            fail(Rejection::WrongType, key);
            return result;
        }
        const QJsonArray array = value.toArray();
        if (array.size() > kMaxWarnings) {
            fail(Rejection::OutOfRange, key);
            return result;
        }
        // Each item must be an integer of at least 1 and below the one before it: [300000, 60000]
        // passes, while [60000, 60000] fails OutOfRange.
        for (const QJsonValue& item : array) {
            const qint64 ms = asCount(key, item, 1);
            if (failed())
                return {};
            if (!result.isEmpty() && ms >= result.last()) {
                fail(Rejection::OutOfRange, key);
                return {};
            }
            result.append(ms);
        }
        return result;
    }

    // Looks for keys that no read took only when every read succeeded, so an extra key such as
    // "body.extra" is reported only for an otherwise valid object.
    std::optional<Refusal> finish() {
        if (!error)
            for (auto it = source.begin(); it != source.end(); ++it)
                if (!used.contains(it.key())) {
                    error = Refusal{Rejection::UnknownField, prefix + it.key()};
                    break;
                }
        return error;
    }

    bool failed() const { return error.has_value(); }

private:
    // After a fault no key is marked used; finish skips its unknown-key check in that case, so
    // this does no harm.
    QJsonValue take(const char* key) {
        if (failed())
            return QJsonValue(QJsonValue::Undefined);
        const QString name = QLatin1String(key);
        used.insert(name);
        const QJsonValue value = source.value(name);
        if (value.isUndefined())
            fail(Rejection::MissingField, key);
        return value;
    }

    // JSON numbers arrive as doubles: 1.5 fails WrongType, while -1 with min 0, or 2^53, fails
    // OutOfRange. 1.0 passes here but is later refused as not canonical, because write emits 1.
    qint64 asCount(const char* key, const QJsonValue& value, qint64 min) {
        if (!value.isDouble()) {
            fail(Rejection::WrongType, key);
            return 0;
        }
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number) {
            fail(Rejection::WrongType, key);
            return 0;
        }
        if (number < double(min) || number > double(kMaxCount)) {
            fail(Rejection::OutOfRange, key);
            return 0;
        }
        return qint64(number);
    }

    template <typename Allowed>
    QString string(const char* key, qsizetype minChars, qsizetype maxChars, Allowed allowed) {
        const QJsonValue value = take(key);
        if (value.isUndefined())
            return {};
        if (!value.isString()) {
            fail(Rejection::WrongType, key);
            return {};
        }
        const QString text = value.toString();
        if (text.size() < minChars || text.size() > maxChars ||
            !std::all_of(text.begin(), text.end(), allowed)) {
            fail(Rejection::BadText, key);
            return {};
        }
        return text;
    }

    // Only the first fault is kept, named with the reader's prefix, e.g. "body.epoch".
    void fail(Rejection reason, const char* key) {
        if (!error)
            error = Refusal{reason, prefix + QLatin1String(key)};
    }

    const QJsonObject source;
    const QString prefix;
    // Keys read so far, used by the unknown-field check in finish.
    QSet<QString> used;
    std::optional<Refusal> error;
};

using BodyReader = Body (*)(FieldReader&);

// In the order of Body's alternatives; braced lists read their fields in order.
constexpr std::array<BodyReader, std::variant_size_v<Body>> kReaders = {
    [](FieldReader& r) -> Body {
        // Braced initialisers evaluate left to right, so the first bad field in pc_id, state,
        // usage_id, epoch, elapsed_ms order is the one reported.
        return Hello{r.ident("pc_id"), r.state("state"), r.count("usage_id", 0),
                     r.count("epoch", 0), r.count("elapsed_ms", 0)};
    },
    [](FieldReader& r) -> Body {
        return Event{r.state("state"), r.count("usage_id", 0), r.count("elapsed_ms", 0)};
    },
    [](FieldReader& r) -> Body { return HelpRequest{r.text("text", 0)}; },
    [](FieldReader& r) -> Body { return Ack{r.ident("of")}; },
    [](FieldReader& r) -> Body {
        return Nack{r.ident("of", true), r.word("reason")};
    },
    [](FieldReader& r) -> Body {
        return Welcome{r.count("grace_ms", 0), r.fallingDurations("warn_at_ms")};
    },
    [](FieldReader& r) -> Body {
        StartUsage start;
        // Commands need a usage_id and epoch of at least 1, while Hello and Event allow 0.
        start.usageId = r.count("usage_id", 1);
        start.epoch = r.count("epoch", 1);
        start.mode = r.mode("mode");
        // A prepaid usage must carry limit_ms and an open one must not, matching what fields
        // writes.
        if (start.mode == UsageMode::Prepaid)
            start.limitMs = r.count("limit_ms", 0);
        else
            r.absent("limit_ms");
        start.elapsedMs = r.count("elapsed_ms", 0);
        return start;
    },
    [](FieldReader& r) -> Body {
        return Extend{r.count("usage_id", 1), r.count("epoch", 1), r.count("limit_ms", 0)};
    },
    [](FieldReader& r) -> Body {
        return EndUsage{r.count("usage_id", 1), r.count("epoch", 1), r.word("reason")};
    },
    [](FieldReader& r) -> Body { return Lock{r.count("epoch", 1)}; },
    [](FieldReader& r) -> Body { return Unlock{r.count("epoch", 1)}; },
    [](FieldReader& r) -> Body {
        return TextMessage{r.count("epoch", 1), r.text("text", 1)};
    },
    [](FieldReader& r) -> Body { return Logoff{r.count("epoch", 1)}; },
    [](FieldReader& r) -> Body { return Shutdown{r.count("epoch", 1)}; },
    [](FieldReader& r) -> Body { return Reboot{r.count("epoch", 1)}; },
};

QJsonObject epochOnly(qint64 epoch) {
    return {{"epoch", epoch}};
}

// Mirrors kReaders: a key written here but not read there would make parse refuse the frame as
// UnknownField.
QJsonObject fields(const Body& body) {
    return std::visit(
        Overloaded{
            [](const Hello& m) -> QJsonObject {
                return {{"pc_id", m.pcId},
                        {"state", stateName(m.state)},
                        {"usage_id", m.usageId},
                        {"epoch", m.epoch},
                        {"elapsed_ms", m.elapsedMs}};
            },
            [](const Event& m) -> QJsonObject {
                return {{"state", stateName(m.state)},
                        {"usage_id", m.usageId},
                        {"elapsed_ms", m.elapsedMs}};
            },
            [](const HelpRequest& m) -> QJsonObject {
                return {{"text", m.text}};
            },
            [](const Ack& m) -> QJsonObject {
                return {{"of", m.of}};
            },
            [](const Nack& m) -> QJsonObject {
                return {{"of", m.of}, {"reason", m.reason}};
            },
            [](const Welcome& m) -> QJsonObject {
                QJsonArray warnings;
                for (qint64 ms : m.warnAtMs)
                    warnings.append(ms);
                return {{"grace_ms", m.graceMs}, {"warn_at_ms", warnings}};
            },
            [](const StartUsage& m) -> QJsonObject {
                QJsonObject o{{"usage_id", m.usageId},
                              {"epoch", m.epoch},
                              {"mode", m.mode == UsageMode::Open ? "open" : "prepaid"},
                              {"elapsed_ms", m.elapsedMs}};
                // limit_ms is written only for prepaid usages, so an open usage's frame passes the
                // reader's absent check.
                if (m.mode == UsageMode::Prepaid)
                    o.insert("limit_ms", m.limitMs);
                return o;
            },
            [](const Extend& m) -> QJsonObject {
                return {{"usage_id", m.usageId}, {"epoch", m.epoch}, {"limit_ms", m.limitMs}};
            },
            [](const EndUsage& m) -> QJsonObject {
                return {{"usage_id", m.usageId}, {"epoch", m.epoch}, {"reason", m.reason}};
            },
            [](const TextMessage& m) -> QJsonObject {
                return {{"epoch", m.epoch}, {"text", m.text}};
            },
            [](const auto& m) -> QJsonObject { return epochOnly(m.epoch); },
        },
        body);
}

} // namespace

QString stateName(AgentState state) {
    return QLatin1String(kStateNames[std::size_t(state)]);
}

// Indexed by Rejection's value, so the list must follow the enum's order.
QString rejectionName(Rejection reason) {
    static constexpr std::array<const char*, 11> names = {
        "frame_too_large", "not_json",      "not_an_object", "unknown_version",
        "unknown_type",    "missing_field", "unknown_field", "wrong_type",
        "out_of_range",    "bad_text",      "not_canonical"};
    return QLatin1String(names[std::size_t(reason)]);
}

QString typeName(const Body& body) {
    return QLatin1String(kTypeNames[body.index()]);
}

// Hello is left out even though it has an epoch, because it is the agent's own message; Welcome,
// acks, nacks and the other agent messages have no epoch member.
std::optional<qint64> commandEpoch(const Body& body) {
    return std::visit(
        [](const auto& m) -> std::optional<qint64> {
            if constexpr (requires { m.epoch; } && !std::is_same_v<decltype(m), const Hello&>)
                return m.epoch;
            else
                return std::nullopt;
        },
        body);
}

// Key order and number form come from QJsonDocument's compact output, and parse compares frames
// against exactly these bytes.
QByteArray write(const Message& message) {
    const QJsonObject frame{{"v", kVersion},
                            {"type", typeName(message.body)},
                            {"id", message.id},
                            {"body", fields(message.body)}};
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

std::variant<Message, Refusal> parse(const QByteArray& frame) {
    // Checked before parsing, so an oversized frame is never parsed.
    if (frame.size() > kMaxFrameBytes)
        return Refusal{Rejection::FrameTooLarge, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError)
        return Refusal{Rejection::NotJson, {}};
    if (!document.isObject())
        return Refusal{Rejection::NotAnObject, {}};

    FieldReader outer(document.object(), {});
    // A minimum of -kMaxCount lets any exact integer through, so a well-formed but wrong version
    // such as 2 is reported as UnknownVersion rather than OutOfRange.
    const qint64 version = outer.count("v", -kMaxCount);
    if (!outer.failed() && version != kVersion)
        return Refusal{Rejection::UnknownVersion, QStringLiteral("v")};
    const QString type = outer.name("type");
    const QString id = outer.ident("id");
    const QJsonObject bodyFields = outer.object("body");
    // Envelope faults, including extra top-level keys, are reported before the type is looked up.
    if (const auto refusal = outer.finish())
        return *refusal;

    const auto* known = std::find_if(kTypeNames.begin(), kTypeNames.end(),
                                     [&](const char* name) { return type == QLatin1String(name); });
    if (known == kTypeNames.end())
        return Refusal{Rejection::UnknownType, QStringLiteral("type")};
    FieldReader inner(bodyFields, QStringLiteral("body."));
    // The type's index in kTypeNames selects the reader at the same index in kReaders.
    Message message{id, kReaders[std::size_t(known - kTypeNames.begin())](inner)};
    if (const auto refusal = inner.finish())
        return *refusal;
    // Duplicate keys, escapes, spacing, number forms: only the writer's own bytes are taken.
    if (write(message) != frame)
        return Refusal{Rejection::NotCanonical, {}};
    return message;
}

} // namespace agent::protocol

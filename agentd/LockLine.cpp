/*
 * Encodes and decodes the lock channel's lines: each message becomes one compact JSON object
 * followed by a newline. Each reader checks every field's type and range before building a value,
 * and returns nullopt on any mismatch rather than a partly filled value. readLines splits a
 * growing byte buffer into whole lines and keeps the unfinished tail for the next read. Numbers
 * travel as JSON doubles, so isCount guards every integer that is read back.
 */
#include "agentd/LockLine.h"
#include "agent/Overloaded.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace lockline {

namespace {

using agent::TimeShown;

// None breaks out to the shared return, which also covers any value outside the enumerators.
QString shownName(TimeShown shown) {
    switch (shown) {
    case TimeShown::Elapsed:
        return QStringLiteral("elapsed");
    case TimeShown::Remaining:
        return QStringLiteral("remaining");
    case TimeShown::None:
        break;
    }
    return QStringLiteral("none");
}

// Any other value, including a missing field, gives nullopt, and readScreen then rejects the line.
std::optional<TimeShown> shownFrom(const QJsonValue& value) {
    const QString name = value.toString();
    if (name == QLatin1String("none"))
        return TimeShown::None;
    if (name == QLatin1String("elapsed"))
        return TimeShown::Elapsed;
    if (name == QLatin1String("remaining"))
        return TimeShown::Remaining;
    return std::nullopt;
}

// Compact output contains no newline of its own, so the trailing newline is the only line break
// and frames the message.
QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Oversized input is rejected before parsing. Only a top-level object is accepted, so arrays and
// scalars are refused.
std::optional<QJsonObject> objectOf(const QByteArray& line) {
    if (line.size() > kMaxLineBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Accepts only whole, non-negative numbers up to kMaxCount: 3.0 passes, while 3.5 fails because
// qint64(3.5) is 3, and -1 or a string fails. The upper bound is checked first, so the cast only
// runs on values within range.
bool isCount(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() >= 0 &&
           value.toDouble() <= double(agent::protocol::kMaxCount) &&
           value.toDouble() == double(qint64(value.toDouble()));
}

} // namespace

QByteArray write(const LockScreen& screen) {
    QJsonArray messages;
    for (const CustomerMessage& message : screen.messages)
        messages.append(QJsonObject{{"id", message.id}, {"text", message.text}});
    return line(QJsonObject{{"locked", screen.screen.locked},
                            {"shown", shownName(screen.screen.shown)},
                            {"ms", screen.screen.ms},
                            {"notice", screen.screen.notice},
                            {"messages", messages}});
}

// All top-level fields are checked before any is converted, and a single bad message later rejects
// the whole screen.
std::optional<LockScreen> readScreen(const QByteArray& text) {
    const auto object = objectOf(text);
    if (!object || !(*object)["locked"].isBool() || !isCount((*object)["ms"]) ||
        !(*object)["notice"].isString() || !(*object)["messages"].isArray())
        return std::nullopt;
    const auto shown = shownFrom((*object)["shown"]);
    if (!shown)
        return std::nullopt;
    LockScreen screen;
    screen.screen = {(*object)["locked"].toBool(), *shown, qint64((*object)["ms"].toDouble()),
                     (*object)["notice"].toString()};
    const QJsonArray messages = (*object)["messages"].toArray();
    // More than kMaxMessages (5) messages rejects the line rather than truncating the list.
    if (messages.size() > kMaxMessages)
        return std::nullopt;
    for (const QJsonValue& value : messages) {
        // A non-object entry becomes an empty object, and its missing id then fails isCount.
        const QJsonObject message = value.toObject();
        if (!isCount(message["id"]) || !message["text"].isString())
            return std::nullopt;
        screen.messages.append({qint64(message["id"].toDouble()), message["text"].toString()});
    }
    return screen;
}

QByteArray write(const FromLockWindow& answer) {
    return line(std::visit(agent::Overloaded{
                               [](const Alive&) {
                                   return QJsonObject{{"type", "alive"}};
                               },
                               [](const Help& help) {
                                   return QJsonObject{{"type", "help"}, {"text", help.text}};
                               },
                               [](const Dismiss& dismiss) {
                                   return QJsonObject{{"type", "dismiss"}, {"id", dismiss.id}};
                               },
                           },
                           answer));
}

// Only the three known types are accepted. Help text longer than kMaxTextChars, a dismiss without
// a valid id and any unknown type are all refused.
std::optional<FromLockWindow> readFromLockWindow(const QByteArray& text) {
    const auto object = objectOf(text);
    if (!object)
        return std::nullopt;
    const QString type = (*object)["type"].toString();
    if (type == QLatin1String("alive"))
        return Alive{};
    if (type == QLatin1String("help") && (*object)["text"].isString() &&
        (*object)["text"].toString().size() <= agent::protocol::kMaxTextChars)
        return Help{(*object)["text"].toString()};
    if (type == QLatin1String("dismiss") && isCount((*object)["id"]))
        return Dismiss{qint64((*object)["id"].toDouble())};
    return std::nullopt;
}

// Appends what the device has to buffer and moves each newline-terminated piece, without its
// newline, into lines. The unterminated tail stays in buffer: with buffer "ab\ncd", lines gets
// "ab" and buffer keeps "cd". Lines are still handed out when the result is false, so the caller
// can act on them before dropping the peer.
bool readLines(QIODevice& device, QByteArray& buffer, QList<QByteArray>& lines) {
    buffer += device.readAll();
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        lines.append(buffer.mid(start, end - start));
        start = end + 1;
    }
    // The consumed prefix is removed once after the loop, so the indices used while splitting stay
    // valid.
    buffer.remove(0, start);
    return buffer.size() <= kMaxLineBytes &&
           std::all_of(lines.begin(), lines.end(),
                       [](const QByteArray& line) { return line.size() <= kMaxLineBytes; });
}

} // namespace lockline

#pragma once
// The lines between the service and the lock window: one JSON object per line. The service sends
// what the screen shows; the lock window answers that it is alive, asks for the cashier or
// dismisses a message. The lock window decides nothing, so it sends nothing that could unlock.
#include "agent/AgentMachine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

class QIODevice;

namespace lockline {

inline constexpr qsizetype kMaxLineBytes = 64 * 1024;
inline constexpr int kMaxMessages = 5;

struct CustomerMessage {
    qint64 id = 0;
    QString text;
    bool operator==(const CustomerMessage&) const = default;
};

struct LockScreen {
    agent::Screen screen;
    QList<CustomerMessage> messages; // from the cashier, oldest first
    bool operator==(const LockScreen&) const = default;
};

struct Alive {
    bool operator==(const Alive&) const = default;
};
struct Help {
    QString text;
    bool operator==(const Help&) const = default;
};
struct Dismiss {
    qint64 id = 0;
    bool operator==(const Dismiss&) const = default;
};
using FromLockWindow = std::variant<Alive, Help, Dismiss>;

QByteArray write(const LockScreen& screen);
std::optional<LockScreen> readScreen(const QByteArray& line);

QByteArray write(const FromLockWindow& line);
std::optional<FromLockWindow> readFromLockWindow(const QByteArray& line);

// Moves every whole line the device has into `lines`; false when a line grows past
// kMaxLineBytes, after which the peer should be dropped.
bool readLines(QIODevice& device, QByteArray& buffer, QList<QByteArray>& lines);

} // namespace lockline

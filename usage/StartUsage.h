#pragma once

#include <QString>
#include <optional>

class Database;

// What "New" on the desk finds, in the order in which it is reported.
enum class NewUsageCheck { NoPackages, NoComputers, HouseFull, Ready };
NewUsageCheck checkNewUsage(Database& db);

// A usage as typed in the add-customer window; stored exactly as shown, without trimming.
struct NewUsage {
    QString CustomerName;
    QString ComputerNo;
    QString Package;
    QString UsageFrom;
    // Whole minutes; none for an open usage.
    std::optional<qint64> LimitMinutes = std::nullopt;
};

// The longest time limit: checkout bills the time of day elapsed, so a usage never runs a day.
inline constexpr qint64 kMaxLimitMinutes = 24 * 60;
// A time limit as typed: blank is an open usage (nullopt inside); otherwise whole minutes from 1
// to kMaxLimitMinutes. nullopt for anything else.
std::optional<std::optional<qint64>> readTimeLimit(const QString& text);

enum class NewUsageFault { None, EmptyField, UnreadableTime };
// Checkout computes the usage time from the start time, so it must read as a time of day.
NewUsageFault checkFields(const NewUsage& usage);

struct StartResult {
    enum class Outcome { Started, CounterMissing, ComputerUnavailable };
    Outcome outcome = Outcome::Started;
    qint64 id = 0;
};

// Issues the next usage number, stores the running usage and marks its computer busy, all or
// nothing. Throws StoreError when the database refuses a write.
StartResult startUsage(Database& db, const NewUsage& usage);

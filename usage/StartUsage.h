#pragma once

#include <QString>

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
};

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

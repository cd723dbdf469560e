/*
 * Writes the records the desk works on straight into a test database, through the store modules or
 * plain SQL, and reads counters, computer status and usages back afterwards. refuseComputerUpdates
 * hands refuseWrites a rule on updates of tblComputers, so each later status change fails.
 */
#include "tests/support/DeskFixtures.h"

#include "tests/support/Refusals.h"

#include "store/Computers.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Statement.h"

namespace deskfixtures {

void addPackage(Database& db, qint64 id, const QString& name) {
    // Every package added here charges 60, has no discount and uses "(None)" for its last field.
    packages::insert(
        db, {id, name, QStringLiteral("60"), QStringLiteral("0"), QStringLiteral("(None)")});
}

void addComputer(Database& db, const QString& computerNo, const QString& status) {
    computers::insert(db, {computerNo, status});
}

void addUsage(Database& db, const UsageRecord& usage) {
    usages::insert(db, usage);
}

void addDayTotals(Database& db, const QString& statusDate, qint64 customers, double otherPurchases,
                  double subTotal) {
    // Only the date, customers, other purchases and subtotal come from the caller; every other
    // total is stored as zero.
    Statement insert(db, "INSERT INTO tblStatus (StatusDate, Customers, PackageNetCharge,"
                         " PackageDiscount, PackageTotal, OtherPurchases, NetTotal, Discount,"
                         " SubTotal) VALUES (?, ?, 0, 0, 0, ?, 0, 0, ?)");
    // Positions count from 1 in placeholder order: date, customers, other purchases, subtotal.
    insert.bind(1, statusDate).bind(2, customers).bind(3, otherPurchases).bind(4, subTotal).run();
}

void setNowNo(Database& db, qint64 value) {
    counters::setNowNo(db, value);
}

void removeCounterRecord(Database& db) {
    db.execute("DELETE FROM tblClac");
}

void refuseComputerUpdates(Database& db) {
    // The name and the BEFORE UPDATE ON tblComputers clause go to refuseWrites, which makes every
    // later update of that table fail.
    refuseWrites(db, QStringLiteral("refuseComputerUpdate"),
                 QStringLiteral("BEFORE UPDATE ON tblComputers"));
}

qint64 nowNo(Database& db) {
    const std::optional<CounterRecord> record = counters::load(db);
    // -1 stands for a missing counter record, as after removeCounterRecord.
    return record ? record->NowNo : -1;
}

QString computerStatus(Database& db, const QString& computerNo) {
    const std::optional<ComputerRecord> record = computers::find(db, computerNo);
    // "(missing)" tells an absent computer apart from any stored status.
    return record ? record->ComputerStatus : QStringLiteral("(missing)");
}

QList<UsageRecord> usages(Database& db) {
    return usages::list(db);
}

} // namespace deskfixtures

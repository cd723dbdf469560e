/*
 * Seeds a shop with one package and free computers, builds the usages and bills a till saves, and
 * audits the books afterwards. problems() runs its checks in a fixed order and returns only the
 * first failure's text. The order is the tblClac counters, then the bills (numbering, references,
 * day totals), then the total running count, then the per-field counts, and last each computer's
 * status against tblNow. billFor derives everything from the usage number, so one usage always
 * gives the same bill, and its reference is what usageOfBill reads back.
 */
#include "tests/support/TillBooks.h"

#include "billing/CheckoutCalculation.h"
#include "store/Computers.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/PgCluster.h"

#include <QSet>
#include <array>

namespace tillbooks {

namespace {

// Every usage and bill runs under this package, hourly charge and start time, and prepare adds the
// package with this charge.
const QString kPackage = QStringLiteral("Gaming");
const QString kChargePerHour = QStringLiteral("60");
const QString kStart = QStringLiteral("12:35:00 PM");
const QString kUsagePrefix = QStringLiteral("usage ");

// First column of the first row, or -1 when the query returns no row, so a missing counter row
// shows as -1, not 0.
qint64 single(Database& db, const char* sql) {
    Statement query(db, sql);
    return query.next() ? query.integer(0) : -1;
}

// Each bill amount beside the day's total it is added to.
struct SummedField {
    const char* bill;
    const char* day;
};
// Index i reads bill column i+2 (Charge onward) and day column i+1 (PackageNetCharge onward), so
// this order must match both queries.
constexpr std::array<SummedField, 7> kSummed{{{"Charge", "PackageNetCharge"},
                                              {"PackageDiscount", "PackageDiscount"},
                                              {"PackageCharge", "PackageTotal"},
                                              {"OtherPurchases", "OtherPurchases"},
                                              {"Total", "NetTotal"},
                                              {"Discount", "Discount"},
                                              {"SubTotal", "SubTotal"}}};

// Bills must run 1, 2, 3 with no gap: rows 1, 2, 4 stop at "bill 4 where 3 was due". Each
// reference must name a usage from 1 to lastUsage that no earlier bill claimed. Then the last
// number must equal the counter, no billed usage may still be in tblNow, and the day row must
// count one customer per bill with totals equal to the sums.
QString billsProblems(Database& db, qint64 counter, qint64 lastUsage) {
    Statement bills(db, "SELECT BillNo, Reference, Charge, PackageDiscount, PackageCharge,"
                        " OtherPurchases, Total, Discount, SubTotal FROM tblBills ORDER BY BillNo");
    std::array<double, kSummed.size()> sums{};
    QSet<qint64> usagesBilled;
    qint64 expected = 1;
    for (; bills.next(); ++expected) {
        if (bills.integer(0) != expected)
            return QStringLiteral("bill %1 where %2 was due").arg(bills.integer(0)).arg(expected);
        // A reference without the prefix, or with no number after it, gives 0 and fails here.
        const qint64 usage = usageOfBill(bills.text(1));
        if (usage <= 0 || usage > lastUsage || usagesBilled.contains(usage))
            return QStringLiteral("bill %1 names usage \"%2\", not a usage of its own")
                .arg(expected)
                .arg(bills.text(1));
        usagesBilled.insert(usage);
        // In the order the bills were saved, as the day's totals added them.
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += bills.real(int(i) + 2);
    }
    // With no bills, expected stays 1, so last is 0 and the counter must be 0 too.
    const qint64 last = expected - 1;
    if (last != counter)
        return QStringLiteral("bill counter %1, last bill %2").arg(counter).arg(last);

    Statement running(db, "SELECT ID FROM tblNow");
    while (running.next())
        if (usagesBilled.contains(running.integer(0)))
            return QStringLiteral("usage %1 is billed and still running").arg(running.integer(0));

    Statement day(db, "SELECT Customers, PackageNetCharge, PackageDiscount, PackageTotal,"
                      " OtherPurchases, NetTotal, Discount, SubTotal FROM tblStatus"
                      " WHERE StatusDate = ?");
    day.bind(1, kDay);
    // With no row for the day, customers counts as 0, which passes only when there are no bills;
    // the total checks below are then skipped.
    const bool found = day.next();
    const qint64 customers = found ? day.integer(0) : 0;
    if (customers != last)
        return QStringLiteral("the day counts %1 customers for %2 bills").arg(customers).arg(last);
    for (std::size_t i = 0; found && i < sums.size(); ++i) {
        const double total = day.real(int(i) + 1);
        // This compares doubles exactly, which holds only if the day added the same amounts in the
        // same order, hence the sums in BillNo order.
        if (total != sums[i])
            return QStringLiteral("day's %1 is %2, its bills' %3 add up to %4")
                .arg(QLatin1String(kSummed[i].day))
                .arg(total, 0, 'g', 17)
                .arg(QLatin1String(kSummed[i].bill))
                .arg(sums[i], 0, 'g', 17);
    }
    return {};
}

// The running counts of bills per cashier, customer, computer and package, against a count of
// the bills themselves.
QString tallyProblems(Database& db) {
    // For each field, every tally row must match a fresh COUNT of bills with its value, and the
    // rows together must cover every bill where the field is set. A bill missing from the tallies,
    // or a value tallied in two rows, makes the totals disagree.
    for (const char* field : {"Cashier", "CustomerName", "ComputerNo", "Package"}) {
        Statement tallies(db, "SELECT Value, Bills FROM tblBillTally WHERE Field = ?");
        tallies.bind(1, QString::fromLatin1(field));
        qint64 tallied = 0;
        const QByteArray countSql =
            QByteArray("SELECT COUNT(*) FROM tblBills WHERE ") + field + " = ?";
        while (tallies.next()) {
            Statement bills(db, countSql.constData());
            bills.bind(1, tallies.text(0));
            const qint64 counted = bills.next() ? bills.integer(0) : -1;
            if (counted != tallies.integer(1))
                return QStringLiteral("the running count of %1 \"%2\" says %3 bills, there are %4")
                    .arg(QLatin1String(field), tallies.text(0))
                    .arg(tallies.integer(1))
                    .arg(counted);
            tallied += counted;
        }
        const QByteArray allSql =
            QByteArray("SELECT COUNT(*) FROM tblBills WHERE ") + field + " IS NOT NULL";
        const qint64 all = single(db, allSql.constData());
        if (tallied != all)
            return QStringLiteral("the running counts of %1 hold %2 bills, there are %3")
                .arg(QLatin1String(field))
                .arg(tallied)
                .arg(all);
    }
    return {};
}

} // namespace

// computersOf(2, 3) gives T2-PC1, T2-PC2, T2-PC3, so computer names from different tills never
// clash.
QStringList computersOf(int till, int count) {
    QStringList computers;
    for (int n = 1; n <= count; ++n)
        computers << QStringLiteral("T%1-PC%2").arg(till).arg(n);
    return computers;
}

// The package is added only when missing, so several tills can prepare one shop; each computer
// goes in with status "1", the free status problems() checks for.
void prepare(Database& db, const QStringList& computers) {
    if (!packages::find(db, kPackage))
        packages::insert(
            db, {1, kPackage, kChargePerHour, QStringLiteral("10"), QStringLiteral("(None)")});
    for (const QString& computer : computers)
        computers::insert(db, {computer, QStringLiteral("1")});
}

ServerAddress makeServerShop(PgCluster& cluster, const QStringList& computers) {
    // An empty URL from createDatabase leaves the address unset and is reported with the cluster's
    // error.
    const ServerAddress address{cluster.createDatabase(), {}, {}};
    if (!address.isSet())
        throw StoreError("cannot make a database: " + cluster.error().toStdString());
    Database db(address);
    // Schema first, then package and computers, on one connection that closes when the function
    // returns.
    schema::createFresh(db);
    prepare(db, computers);
    return address;
}

NewUsage usageOn(const QString& computer) {
    return {QStringLiteral("CASH"), computer, kPackage, kStart};
}

BillTexts billFor(qint64 usageId, const QString& computer) {
    using checkout::Amount;
    // Usage time runs from 30 to 180 minutes and purchases from 0 to 2.80 in steps of 0.35. Usage
    // 200 gives 30 + 49 = 79 minutes, written "01:19", and 2 × 0.35 = 0.7 of purchases.
    const int minutes = 30 + int(usageId % 151);
    checkout::CheckoutSheet sheet(2);
    sheet.open(kChargePerHour, minutes, 10, 5);
    sheet.change(Amount::OtherPurchases, QString::number(double(usageId % 9) * 0.35));
    sheet.change(Amount::Cash, QStringLiteral("1000"));
    const QString usageTime = QStringLiteral("%1:%2")
                                  .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                  .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    // The amounts are the checkout sheet's own texts, so the bill holds what the checkout rules
    // produce; the last field is the "usage <id>" reference.
    return {QString(),
            QStringLiteral("anne"),
            QStringLiteral("CASH"),
            kDay,
            QStringLiteral("3:05:00 PM"),
            computer,
            kPackage,
            kChargePerHour,
            kStart,
            QStringLiteral("3:05:00 PM"),
            usageTime,
            sheet.text(Amount::Charge),
            sheet.text(Amount::PackageDiscount),
            sheet.text(Amount::PackageCharge),
            sheet.text(Amount::OtherPurchases),
            sheet.text(Amount::Total),
            sheet.text(Amount::Discount),
            sheet.text(Amount::SubTotal),
            sheet.text(Amount::Cash),
            sheet.text(Amount::Balance),
            kUsagePrefix + QString::number(usageId)};
}

qint64 usageOfBill(const QString& reference) {
    if (!reference.startsWith(kUsagePrefix))
        return 0;
    // "usage 17" gives 17; text after the prefix that is not a whole number gives 0.
    return reference.mid(kUsagePrefix.size()).toLongLong();
}

QString problems(Database& db) {
    // single gives -1 when tblClac has no row 1, and no bill sequence can match that.
    const qint64 counter = single(db, "SELECT BillNo FROM tblClac WHERE ID = '1'");
    if (const QString bills = billsProblems(db, counter, lastUsageNumber(db)); !bills.isEmpty())
        return bills;
    // The total running count is the Field 'All' row with an empty Value; COALESCE gives 0 when
    // that row is missing.
    const qint64 tally = single(db, "SELECT COALESCE(SUM(Bills), 0) FROM tblBillTally"
                                    " WHERE Field = 'All' AND Value = ''");
    if (tally != counter)
        return QStringLiteral("the running count says %1 bills, the counter %2")
            .arg(tally)
            .arg(counter);
    if (const QString tallies = tallyProblems(db); !tallies.isEmpty())
        return tallies;
    // Status '1' is free: a computer in any other status needs a tblNow row, and the next check
    // forbids a tblNow row on a free computer.
    const qint64 strayBusy =
        single(db, "SELECT COUNT(*) FROM tblComputers c WHERE c.ComputerStatus <> '1' AND NOT"
                   " EXISTS (SELECT 1 FROM tblNow n WHERE n.ComputerNo = c.ComputerNo)");
    if (strayBusy != 0)
        return QStringLiteral("%1 computers are busy with no usage running").arg(strayBusy);
    const qint64 freeInUse =
        single(db, "SELECT COUNT(*) FROM tblNow n JOIN tblComputers c ON c.ComputerNo ="
                   " n.ComputerNo WHERE c.ComputerStatus = '1'");
    if (freeInUse != 0)
        return QStringLiteral("%1 usages run on a free computer").arg(freeInUse);
    return {};
}

qint64 runningUsages(Database& db) {
    return single(db, "SELECT COUNT(*) FROM tblNow");
}

qint64 busyComputers(Database& db) {
    return single(db, "SELECT COUNT(*) FROM tblComputers WHERE ComputerStatus <> '1'");
}

// The usage counter, which bounds the usage numbers a bill may name in billsProblems.
qint64 lastUsageNumber(Database& db) {
    return single(db, "SELECT NowNo FROM tblClac WHERE ID = '1'");
}

qint64 billCount(Database& db) {
    return single(db, "SELECT COUNT(*) FROM tblBills");
}

} // namespace tillbooks

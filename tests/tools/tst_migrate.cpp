// quillmere-migrate and the copy under it: a shop file moved to an empty PostgreSQL database,
// checked row by row before it is committed, and nothing at all left behind when it is not.
#include "billing/SaveBill.h"
#include "shell/TillLock.h"
#include "store/BillChanges.h"
#include "store/Bills.h"
#include "store/Computers.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/LoginAttempts.h"
#include "store/Migrations.h"
#include "store/Packages.h"
#include "store/ServerSchema.h"
#include "store/Settings.h"
#include "store/Shifts.h"
#include "store/ShopTransfer.h"
#include "store/Statement.h"
#include "store/UserRights.h"
#include "store/Users.h"
#include "tests/support/OldShop.h"
#include "tests/support/PgCluster.h"
#include "tests/support/SaveLoop.h"
#include "tests/support/ShopTemplate.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/ServerTools.h"
#include "usage/StartUsage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// Path of the migrate tool, fixed when the tests are built. commandLine and waitsForNoTill run it
// as a separate process through servertools::run.
const QString kMigrate = QStringLiteral(MIGRATE_PATH);
// Goes into the environment or the URL of some commandLine rows, and every run's output is checked
// not to contain it. No expected message may include it.
const QString kSecret = QStringLiteral("Sesame-7731");
// One fixed time for every edit, removal, restore, shift open and close, so the fixture's audit
// and shift rows come out the same on every run.
const QDateTime kEditedAt(QDate(2026, 3, 14), QTime(18, 30));

// Names that test the copy's escaping and the engines' text rules side by side.
const QStringList kCustomers = {QStringLiteral("CASH"),         QStringLiteral("O'Neil"),
                                QStringLiteral("Zoë Ångström"), QStringLiteral("tab\there"),
                                QStringLiteral("back\\slash"),  QStringLiteral("line\nbreak"),
                                QStringLiteral("cash")};
// Three bill days times the seven customers gives 21 bills, with k running from 0 to 20 in
// fillShop.
const QStringList kDays = {QStringLiteral("3/12/26"), QStringLiteral("3/13/26"),
                           QStringLiteral("3/14/26")};

// A bill for `customer` on `day` at computer `pc` under `package`, its amounts shifted by `k`.
BillTexts billFor(int k, const QString& day, const QString& customer, const QString& pc,
                  const QString& package) {
    // Starts from the first sample bill, so every field not set below keeps that sample's value.
    BillTexts bill = saveloop::sampleBill(0);
    bill.BillDate = day;
    bill.CustomerName = customer;
    bill.ComputerNo = pc;
    bill.Package = package;
    // Odd k is sold by anne and even k by Bob, so both cashier names appear across the bills.
    bill.Cashier = k % 2 ? QStringLiteral("anne") : QStringLiteral("Bob");
    // Fractions of k: k = 3 gives 0.1 * 3, which QString::number renders as "0.3" at its default
    // six digits.
    bill.OtherPurchases = QString::number(0.1 * k);
    bill.Cash = QString::number(100 + k);
    // k = 0 gives "23.05" and k = 4 gives "27.05", so balances carry cents that a lossy copy would
    // change.
    bill.Balance = QString::number(23.05 + k);
    // Each k divisible by three (0, 3, 6, …) gets a reference with a backslash. This exercises the
    // copy's escaping next to the plain "(None)".
    bill.Reference = k % 3 ? QStringLiteral("(None)") : QStringLiteral("table 4\\north");
    return bill;
}

// A shop that has lived a few days: accounts, computers, packages, bills over three days (some
// edited, deleted, restored), wrong passwords, and two usages still running.
void fillShop(Database& db) {
    // Dereferenced without a check, so the template shop must already hold its settings row.
    SettingsRecord shop = *settings::load(db);
    shop.Shopname = QStringLiteral("Corner Net O'Hara");
    shop.TP = QStringLiteral("011 234 5678");
    shop.Discount = QStringLiteral("5");
    shop.Firsttime = QStringLiteral("0");
    // On failure, QVERIFY returns from fillShop only; initTestCase checks currentTestFailed
    // afterwards to stop there.
    QVERIFY(settings::save(db, shop));
    users::insert(db, {QStringLiteral("admin"), QStringLiteral("$argon2id$v=19$admin-hash"),
                       QStringLiteral("owner@example.com"), QStringLiteral("1")});
    users::addCashier(db, QStringLiteral("anne"), QStringLiteral("$argon2id$v=19$anne-hash"));
    users::addCashier(db, QStringLiteral("Bob"), QStringLiteral("$argon2id$v=19$bob-hash"));
    // Six computers, PC01 to PC06: arg pads the number to two digits with a leading zero.
    for (int pc = 1; pc <= 6; ++pc)
        computers::insert(
            db, {QStringLiteral("PC%1").arg(pc, 2, 10, QLatin1Char('0')), QStringLiteral("1")});
    const QStringList packageNames = {QStringLiteral("Gaming"), QStringLiteral("Night 'n' Day"),
                                      QStringLiteral("Printing")};
    packages::insert(db, {1, packageNames[0], QStringLiteral("60"), QStringLiteral("10"),
                          QStringLiteral("(None)")});
    // The second package has an empty fourth value and a tab in its last, so both an empty text
    // and a tab go through the copy.
    packages::insert(
        db, {2, packageNames[1], QStringLiteral("45.50"), QString(), QStringLiteral("till 6\tam")});
    packages::insert(db, {3, packageNames[2], QStringLiteral("0.75"), QStringLiteral("0"),
                          QStringLiteral("per page")});
    // Sets the package counter to the number of packages just inserted. Both copy tests compare
    // this counter between file and server.
    QVERIFY(counters::setPackage(db, 3));

    // The bills are sold in a shift that is then closed; another stays open.
    ShiftRecord shift;
    // Opens anne's shift with a float of 50. shift receives the new shift's number, which both
    // sessions below use.
    QCOMPARE(
        shifts::open(db, QStringLiteral("Front"), QStringLiteral("anne"), 50, kEditedAt, shift),
        shifts::OpenOutcome::Opened);
    // Every bill in the loop is saved under this cashier session, tied to the open shift.
    const Session cashier{QStringLiteral("anne"), false, QStringLiteral("Front"), shift.ShiftNo};
    int k = 0;
    for (const QString& day : kDays) {
        for (const QString& customer : kCustomers) {
            // Cycles through the six computers: k = 7 gives 7 % 6 + 1 = 2, so "PC02".
            const QString pc = QStringLiteral("PC%1").arg(k % 6 + 1, 2, 10, QLatin1Char('0'));
            // Cycles through the three packages: k = 4 gives 4 % 3 = 1, "Night 'n' Day".
            const QString package = packageNames[k % 3];
            // Each bill is saved against a usage started just before it. Its id is passed to
            // billsave::store.
            const StartResult started =
                startUsage(db, {customer, pc, package, QStringLiteral("12:35:00 PM")});
            QCOMPARE(started.outcome, StartResult::Outcome::Started);
            QCOMPARE(billsave::store(db, cashier, billFor(k, day, customer, pc, package),
                                     started.id, day),
                     billsave::Result::Saved);
            ++k;
        }
    }
    // The same shift, with the second field true. The edits, removals and restore below are done
    // under this session.
    const Session admin{QStringLiteral("admin"), true, QStringLiteral("Front"), shift.ShiftNo};
    // Dereferences the lookup, so bill 2 must exist after the loop.
    BillRecord edited = *bills::find(db, 2);
    edited.CustomerName = QStringLiteral("Renamed Customer");
    edited.Cash = 250.5;
    QCOMPARE(billchanges::edit(db, edited, admin, kEditedAt), billchanges::Outcome::Done);
    // Bill 5 is removed for good; bill 9 is removed and then restored. The file therefore ends
    // with audit rows for all three and one row in tblBillsDeleted, which the "a bill too many"
    // row relies on.
    QCOMPARE(billchanges::remove(db, 5, admin, kEditedAt), billchanges::Outcome::Done);
    QCOMPARE(billchanges::remove(db, 9, admin, kEditedAt), billchanges::Outcome::Done);
    QCOMPARE(billchanges::restore(db, 9, admin, kEditedAt), billchanges::Outcome::Done);
    // The note holds single quotes, so the closing text also tests quoting in the copy.
    QCOMPARE(shifts::close(db, shift.ShiftNo, DrawerCount{{{100, 2}, {0.5, 3}}, 0},
                           QStringLiteral("counted at 'close'"), cashier, kEditedAt),
             shifts::CloseOutcome::Closed);
    // A second shift is opened and left open, so the copy also carries a shift that was never
    // closed.
    QCOMPARE(
        shifts::open(db, QStringLiteral("Front"), QStringLiteral("Bob"), 201.5, kEditedAt, shift),
        shifts::OpenOutcome::Opened);

    // anne's record has a null time and Mallory's a set UTC time, so the login table holds both a
    // null and a real timestamp.
    loginattempts::record(db, QStringLiteral("anne"), {2, QDateTime()});
    // Turns one of Bob's rights off, so the rights table differs from what a new account would
    // get.
    QCOMPARE(userrights::set(db, QStringLiteral("Bob"), UserRight::DeleteBills, false),
             userrights::SetResult::Done);
    loginattempts::record(db, QStringLiteral("Mallory"),
                          {5, QDateTime(QDate(2026, 3, 14), QTime(15, 0), Qt::UTC)});
    // Two usages stay running in the file, one on a customer name that bills already use.
    const QStringList running[] = {{QStringLiteral("CASH"), QStringLiteral("PC03")},
                                   {QStringLiteral("Late Larry"), QStringLiteral("PC04")}};
    for (const QStringList& usage : running)
        QCOMPARE(startUsage(db, {usage[0], usage[1], packageNames[0], QStringLiteral("9:15:00 PM")})
                     .outcome,
                 StartResult::Outcome::Started);
}

// Reads the file engine's own catalog, so this works on the shop file only; names come back
// sorted.
QStringList tableNames(Database& file) {
    Statement query(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QStringList names;
    while (query.next())
        names.append(query.text(0));
    return names;
}

// Every row of `table`, each value with what it is (a number, a text, nothing), in one order
// for both engines. Whole numbers and doubles both show as numbers: the file keeps a rounding
// setting as a whole number where the server keeps every amount as a double.
QStringList rowsOf(Database& db, const QString& table) {
    // No ORDER BY: the rows are sorted below instead, so neither engine's row order matters.
    Statement query(db, ("SELECT * FROM " + table).toUtf8().constData());
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int column = 0; column < query.columnCount(); ++column) {
            const QVariant value = query.value(column);
            // Each value gets a tag. A whole number from one engine and the same amount as a
            // double from the other both end as "number:2", since 'g' with 17 digits prints 2.0 as
            // "2". Those 17 digits still tell any two different doubles apart.
            if (value.isNull())
                values.append(QStringLiteral("null"));
            else if (value.typeId() == QMetaType::QString)
                values.append(QStringLiteral("text:") + value.toString());
            else if (value.typeId() == QMetaType::LongLong)
                values.append(QStringLiteral("number:") + value.toString());
            else
                values.append(QStringLiteral("number:") +
                              QString::number(value.toDouble(), 'g', 17));
        }
        // One row becomes a single string, its tagged values joined by '|', so two rows compare as
        // two strings.
        rows.append(values.join(QLatin1Char('|')));
    }
    rows.sort();
    return rows;
}

// Splices the table name into the SQL, so it takes names from the catalog or the summary only.
qint64 countOf(Database& db, const QString& table) {
    Statement query(db, ("SELECT COUNT(*) FROM " + table).toUtf8().constData());
    query.next();
    return query.integer(0);
}

void execute(Database& db, const QString& sql) {
    db.execute(sql.toUtf8().constData());
}

} // namespace

// initTestCase fills one fixture shop per program. Each test function takes its own copy through
// shopFile, and cleanup drops it, so no function sees another's changes.
class MigrateTest : public QObject {
    Q_OBJECT

private:
    servertools::Server server_;
    // Holds the filled fixture shop, built once in initTestCase and only ever copied afterwards.
    QTemporaryDir fixtureDir_;
    // The current function's copy of the fixture. shopFile replaces it and cleanup resets it;
    // openShop needs it set.
    std::unique_ptr<TempShop> shop_;

    QString fixturePath() const { return fixtureDir_.filePath(QStringLiteral("Main_Data.mdb")); }

    QString emptyDatabase() { return server_.emptyDatabase(); }

    // A copy of the lived-in shop for this test function, under the program's default key.
    QString shopFile() {
        shop_ = std::make_unique<TempShop>();
        // QFile::copy will not overwrite an existing file, so whatever TempShop put at its path is
        // removed first.
        QFile::remove(shop_->databasePath());
        // Only warns; a failed copy then shows up when the test opens the file.
        if (!QFile::copy(fixturePath(), shop_->databasePath()))
            qWarning("cannot copy the fixture shop");
        return shop_->databasePath();
    }
    std::unique_ptr<Database> openShop(Database::Mode mode = Database::Mode::OpenExisting) {
        return std::make_unique<Database>(shop_->databasePath(), shoptemplate::fastKey(), mode);
    }

    // Copies this function's shop into a fresh database; the database's URL.
    QString copied(shoptransfer::Summary* summary = nullptr) {
        const QString url = emptyDatabase();
        // Opened read-only, so the copy cannot alter the file being compared against.
        const auto file = openShop(Database::Mode::ReadOnly);
        Database server(ServerAddress{url, {}, {}});
        const shoptransfer::Summary done = shoptransfer::copy(*file, server);
        if (summary)
            *summary = done;
        return url;
    }

    // The copy is refused for `reason` with `expected` in its message, and leaves the database
    // empty.
    void expectRefused(Database& file, shoptransfer::Refusal reason, const QString& expected,
                       const shoptransfer::BeforeCheck& beforeCheck = {}) {
        const QString url = emptyDatabase();
        Database server(ServerAddress{url, {}, {}});
        try {
            // The hook receives the server database. refusesACopyThatDiffers uses it to change the
            // copied rows before the copy checks them.
            shoptransfer::copy(file, server, beforeCheck);
            // QFAIL returns from this method, so the emptiness check below runs only after a
            // refusal has been caught.
            QFAIL("the copy was not refused");
        } catch (const shoptransfer::Refused& refused) {
            QCOMPARE(refused.reason(), reason);
            QVERIFY2(QString::fromUtf8(refused.what()).contains(expected), refused.what());
        }
        // A refused copy must leave no table, view or sequence at all behind.
        QVERIFY(serverschema::isEmpty(server));
    }

private slots:
    void initTestCase() {
        // Without a server every test function is skipped, not failed.
        if (const QString reason = server_.start(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY2(server_.cluster().isRunning(), qPrintable(server_.cluster().error()));
        // The fixture directory is new, so this copy cannot meet an existing file.
        QVERIFY(QFile::copy(shoptemplate::path(), fixturePath()));
        Database db(fixturePath(), shoptemplate::fastKey());
        db.enableDurableWrites();
        fillShop(db);
        // fillShop's checks return from fillShop only; this stops initTestCase when any of them
        // failed.
        QVERIFY(!QTest::currentTestFailed());
    }

    void cleanup() { shop_.reset(); }

    void copiesEveryRowOfEveryTable() {
        shopFile();
        shoptransfer::Summary summary;
        const QString url = copied(&summary);
        const auto file = openShop();
        Database server(ServerAddress{url, {}, {}});

        const QStringList tables = tableNames(*file);
        // The summary must name as many tables as the file has: no table is skipped or doubled.
        QCOMPARE(int(summary.tables.size()), int(tables.size()));
        for (const shoptransfer::TableRows& copiedTable : summary.tables) {
            QVERIFY2(tables.contains(copiedTable.table), qPrintable(copiedTable.table));
            // Every table of the fixture holds rows, so no comparison below is of nothing.
            QVERIFY2(copiedTable.rows > 0, qPrintable(copiedTable.table));
            // The summary's count must agree with the file itself, and then every row must match
            // through rowsOf.
            QCOMPARE(copiedTable.rows, countOf(*file, copiedTable.table));
            QCOMPARE(rowsOf(server, copiedTable.table), rowsOf(*file, copiedTable.table));
        }
        // The server keeps the file's schema version and counters, so numbering goes on where the
        // shop left off.
        QCOMPARE(migrations::fileVersion(server), migrations::fileVersion(*file));
        const CounterRecord fileCounters = *counters::load(*file);
        const CounterRecord serverCounters = *counters::load(server);
        QCOMPARE(serverCounters.BillNo, fileCounters.BillNo);
        QCOMPARE(serverCounters.NowNo, fileCounters.NowNo);
        QCOMPARE(serverCounters.Package, fileCounters.Package);
    }

    void serverShopWorksOn() {
        shopFile();
        const QString url = copied();
        const auto file = openShop();
        Database server(ServerAddress{url, {}, {}});
        const CounterRecord before = *counters::load(*file);

        const StartResult started =
            startUsage(server, {QStringLiteral("After Move"), QStringLiteral("PC06"),
                                QStringLiteral("Gaming"), QStringLiteral("1:00:00 PM")});
        QCOMPARE(started.outcome, StartResult::Outcome::Started);
        // The new usage's id is one past the file's NowNo, so the server's numbering continues
        // from the copied counter.
        QCOMPARE(started.id, before.NowNo + 1);
        qint64 savedBillNo = 0;
        QCOMPARE(billsave::store(server, Session{},
                                 billFor(1, kDays.last(), QStringLiteral("After Move"),
                                         QStringLiteral("PC06"), QStringLiteral("Gaming")),
                                 started.id, kDays.last(), {}, &savedBillNo),
                 billsave::Result::Saved);
        // Likewise the bill number continues from the file's BillNo counter.
        QCOMPARE(savedBillNo, before.BillNo + 1);

        // The copied bill counts went on from where they were: each equals a count of the bills.
        Statement tally(server, "SELECT Field, Value, Bills FROM tblBillTally");
        int checked = 0;
        while (tally.next()) {
            const QString field = tally.text(0);
            // For a Field such as Cashier with Value "anne", this counts bills whose Cashier is
            // anne. The "All" row binds its Value into "? = ''", which counts every bill when that
            // Value is empty and none otherwise. The Field text is spliced into the SQL.
            Statement count(server, field == QLatin1String("All")
                                        ? "SELECT COUNT(*) FROM tblBills WHERE ? = ''"
                                        : ("SELECT COUNT(*) FROM tblBills WHERE " + field + " = ?")
                                              .toUtf8()
                                              .constData());
            count.bind(1, tally.text(1));
            QVERIFY(count.next());
            QVERIFY2(count.integer(0) == tally.integer(2),
                     qPrintable(field + QLatin1Char(' ') + tally.text(1)));
            ++checked;
        }
        // More than ten tally rows must have been checked, so the loop cannot pass on an empty
        // table.
        QVERIFY(checked > 10);
        Statement all(server, "SELECT Bills FROM tblBillTally WHERE Field = 'All'");
        QVERIFY(all.next());
        // The total is the file's bills plus the one saved above.
        QCOMPARE(all.integer(0), countOf(*file, QStringLiteral("tblBills")) + 1);

        // The audit trail numbers on after the copied rows.
        BillRecord edited = *bills::find(server, savedBillNo);
        edited.Reference = QStringLiteral("moved");
        QCOMPARE(billchanges::edit(server, edited, {QStringLiteral("admin"), true}, kEditedAt),
                 billchanges::Outcome::Done);
        Statement audit(server, "SELECT MIN(ID) FROM tblBillAudit WHERE BillNo = ?");
        audit.bind(1, savedBillNo);
        QVERIFY(audit.next());
        Statement lastCopied(*file, "SELECT MAX(ID) FROM tblBillAudit");
        QVERIFY(lastCopied.next());
        QCOMPARE(audit.integer(0), lastCopied.integer(0) + 1);
    }

    void refusesADatabaseInUse_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a table")
            << "CREATE TABLE notes (line text); INSERT INTO notes VALUES ('x')";
        QTest::newRow("a sequence") << "CREATE SEQUENCE tickets";
    }
    void refusesADatabaseInUse() {
        QFETCH(QString, sql);
        shopFile();
        const QString url = emptyDatabase();
        {
            Database server(ServerAddress{url, {}, {}});
            execute(server, sql);
        }
        // Snapshot of the relations and row counts, compared after the refusal to prove nothing
        // changed.
        const QStringList before = servertools::contentsOf(url);
        const auto file = openShop(Database::Mode::ReadOnly);
        Database server(ServerAddress{url, {}, {}});
        try {
            shoptransfer::copy(*file, server);
            QFAIL("the copy was not refused");
        } catch (const shoptransfer::Refused& refused) {
            QCOMPARE(refused.reason(), shoptransfer::Refusal::TargetNotEmpty);
        }
        QCOMPARE(servertools::contentsOf(url), before);
    }

    // Values the file's loose typing let in stop the copy at their row, wherever it is.
    void refusesWhatTheServerCannotHold_data() {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text as a bill's charge")
            << "UPDATE tblBills SET Charge = 'abc' WHERE BillNo = 3"
            << "tblBills, the row with BillNo 3: Charge holds \"abc\", which is not an amount";
        QTest::newRow("text as a day's takings")
            << "UPDATE tblStatus SET SubTotal = '12,50' WHERE StatusDate = '3/13/26'"
            << "tblStatus, the row with StatusDate \"3/13/26\": SubTotal holds \"12,50\"";
        QTest::newRow("a fraction of a customer")
            << "UPDATE tblStatus SET Customers = 2.5 WHERE StatusDate = '3/14/26'"
            << "Customers holds 2.5, which is not a whole number";
        QTest::newRow("text as a counter") << "UPDATE tblClac SET BillNo = 'twenty'"
                                           << "tblClac, the row with ID \"1\": BillNo";
        QTest::newRow("text in a deleted bill") << "UPDATE tblBillsDeleted SET Cash = 'ten'"
                                                << "tblBillsDeleted, the row with BillNo";
        // 1e999 overflows to infinity when the file stores it, which the server's amounts cannot
        // hold.
        QTest::newRow("an endless amount") << "UPDATE tblBills SET Total = 1e999 WHERE BillNo = 20"
                                           << "is not a finite amount";
        QTest::newRow("a computer without a number")
            << "INSERT INTO tblComputers (ComputerNo, ComputerStatus) VALUES (NULL, '1')"
            << "ComputerNo (empty): ComputerNo is empty, which the server's column does not take";
    }
    void refusesWhatTheServerCannotHold() {
        QFETCH(QString, spoil);
        QFETCH(QString, expected);
        shopFile();
        // The writable connection is a temporary destroyed at the end of this statement. The
        // spoiled file is then reopened read-only for the copy.
        execute(*openShop(), spoil);
        expectRefused(*openShop(Database::Mode::ReadOnly), shoptransfer::Refusal::UnfitValue,
                      expected);
    }

    // The check reads back what the server holds: a difference anywhere stops the commit.
    void refusesACopyThatDiffers_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a cent more cash")
            << "UPDATE tblBills SET Cash = Cash + 0.01 WHERE BillNo = 2"
            << "the sum of tblBills.Cash is";
        QTest::newRow("a day's takings")
            << "UPDATE tblStatus SET SubTotal = SubTotal - 1 WHERE StatusDate = '3/12/26'"
            << "the sum of tblStatus.SubTotal";
        // The change hits the server only, after the rows are written. Deleting PC06 there leaves
        // 6 rows in the file against 5.
        QTest::newRow("a computer gone")
            << "DELETE FROM tblComputers WHERE ComputerNo = 'PC06'"
            << "tblComputers has 6 rows in the file but 5 on the server";
        // Adds bill 1 to the server's deleted bills, one more than the single row bill 5 left in
        // the file.
        QTest::newRow("a bill too many")
            << "INSERT INTO tblBillsDeleted SELECT * FROM tblBills WHERE BillNo = 1"
            << "tblBillsDeleted has 1 rows in the file but 2";
        // Text is compared exactly, so a name that differs from the file only in letter case still
        // stops the commit.
        QTest::newRow("a name in other letters")
            << "UPDATE tblBills SET CustomerName = 'CASH' WHERE BillNo = 7"
            << "tblBills, the row with BillNo 7 differs in CustomerName";
        QTest::newRow("an e-mail address")
            << "UPDATE tblUsers SET Email = 'x@example.com' WHERE UserName = 'anne'"
            << "tblUsers, the row with UserName \"anne\" differs in Email";
        QTest::newRow("the bill counter") << "UPDATE tblClac SET BillNo = BillNo + 1"
                                          << "differs in BillNo";
    }
    void refusesACopyThatDiffers() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        shopFile();
        expectRefused(*openShop(Database::Mode::ReadOnly), shoptransfer::Refusal::Mismatch,
                      expected, [&](Database& server) { execute(server, change); });
    }

    void refusesAFileOfAnotherVersion_data() {
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("expected");
        // The reason is stored as an int and cast back to Refusal in the test.
        QTest::newRow("older") << true << int(shoptransfer::Refusal::FileTooOld)
                               << "Start the Quillmere till on the file once";
        QTest::newRow("newer") << false << int(shoptransfer::Refusal::FileTooNew)
                               << "made by a newer Quillmere";
    }
    void refusesAFileOfAnotherVersion() {
        QFETCH(bool, older);
        QFETCH(int, reason);
        QFETCH(QString, expected);
        // Built for both rows; only the "older" row reads its file.
        const OldShop old;
        if (!older) {
            shopFile();
            // Sets the copy's version one past the newest this build knows, which the copy must
            // refuse as too new.
            migrations::setFileVersion(*openShop(), migrations::newestVersion() + 1);
        }
        Database file(older ? old.databasePath() : shop_->databasePath(),
                      older ? OldShop::key() : shoptemplate::fastKey(), Database::Mode::ReadOnly);
        expectRefused(file, shoptransfer::Refusal(reason), expected);
    }

    // The command: what it says, how it ends, and that the file is never changed.
    void commandLine_data() {
        QTest::addColumn<QString>("file");   // "shop", "old", "missing"
        QTest::addColumn<QString>("target"); // "empty", "in use", or a URL pattern (%1: port)
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("copied") << "shop"
                                << "empty" << none << 0 << "tblBills";
        QTest::newRow("no such file") << "missing"
                                      << "empty" << none << 1 << "no shop file";
        QTest::newRow("wrong key")
            << "shop"
            << "empty" << QStringList{QStringLiteral("QUILLMERE_DB_KEY=") + kSecret} << 1
            << "the key in QUILLMERE_DB_KEY";
        QTest::newRow("older file") << "old"
                                    << "empty" << none << 1 << "Start the Quillmere till";
        QTest::newRow("database in use") << "shop"
                                         << "in use" << none << 1 << "is not empty";
        // Port 1, where nothing listens.
        QTest::newRow("no server there")
            << "shop"
            << "postgresql://quillmere@127.0.0.1:1/shop" << none << 1 << "cannot reach the server";
        // %1 becomes the test cluster's port, so the server is reached but the account is unknown.
        QTest::newRow("unknown account")
            << "shop"
            << "postgresql://nobody@127.0.0.1:%1/postgres"
            << QStringList{QStringLiteral("QUILLMERE_DB_PASSWORD=") + kSecret} << 1
            << "refused the login";
        // A password written into the URL ends with exit code 2, not 1, and must not be echoed
        // back.
        QTest::newRow("password in the address")
            << "shop"
            << "postgresql://quillmere:" + kSecret + "@127.0.0.1:%1/postgres" << none << 2
            << "does not belong on the command line";
    }
    void commandLine() {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        const OldShop old;
        QString path = file == QLatin1String("old") ? old.databasePath() : shopFile();
        if (file == QLatin1String("missing"))
            path += QStringLiteral(".gone");
        QString url = target;
        if (target == QLatin1String("empty") || target == QLatin1String("in use"))
            url = emptyDatabase();
        if (target == QLatin1String("in use"))
            execute(*std::make_unique<Database>(ServerAddress{url, {}, {}}),
                    QStringLiteral("CREATE TABLE notes (line text)"));
        if (url.contains(QLatin1String("%1")))
            url = url.arg(server_.cluster().port());
        // Taken before the run and compared after it, whatever the outcome, so the tool never
        // writes to the shop file.
        const QByteArray digest = fileDigest(path);

        const servertools::Run run = servertools::run(kMigrate, {path, url}, environment);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.contains(expected), qPrintable(run.output));
        QVERIFY2(!run.output.contains(kSecret), qPrintable(run.output));
        QCOMPARE(fileDigest(path), digest);
        // Every failure must say nothing was copied; where the target started empty, it must still
        // be empty.
        if (exitCode != 0) {
            QVERIFY2(run.output.contains(QStringLiteral("Nothing was copied")),
                     qPrintable(run.output));
            if (target == QLatin1String("empty"))
                QCOMPARE(servertools::contentsOf(url), QStringList());
            return;
        }
        // The summary gives every table's rows as the file holds them.
        const auto shop = openShop();
        for (const QString& table : tableNames(*shop)) {
            // Each table's name, then spaces, then its row count, then a line end: for example
            // "tblComputers", spaces, "6". \b keeps one table's name from matching the end of a
            // longer one.
            const QRegularExpression line(
                QStringLiteral("\\b%1 +%2\\n").arg(table).arg(countOf(*shop, table)));
            QVERIFY2(line.match(run.output).hasMatch(), qPrintable(table + "\n" + run.output));
        }
    }

    void waitsForNoTill() {
        const QString path = shopFile();
        TillLock::Outcome outcome;
        // The lock stays held until this function returns, so the tool runs while a till holds the
        // file.
        const std::unique_ptr<TillLock> till = TillLock::tryTake(path, outcome);
        QVERIFY(till);
        const QString url = emptyDatabase();
        const servertools::Run run = servertools::run(kMigrate, {path, url});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("a till is running")), qPrintable(run.output));
        // Refused for the running till with exit code 1, and the database stays empty.
        QCOMPARE(servertools::contentsOf(url), QStringList());
    }
};

QTEST_GUILESS_MAIN(MigrateTest)
#include "tst_migrate.moc"

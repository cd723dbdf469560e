/*
 * Tests for upgrading shop files: the step runner, an old file carried to the newest version and
 * compared with a fresh one, the rewriting of package amounts as text, the days filled in from
 * date text, the log's counts and deleted bills on upgraded data, and the copy written beside a
 * file. OldShop supplies a file at an earlier version, and migrations::run with no step list
 * brings it to newestVersion. shopStepsUpTo lets a test stop partway, plant rows the old till
 * could have written, and then let the remaining steps run over them.
 */
#include "store/BillAudit.h"
#include "store/BillChanges.h"
#include "store/BillListing.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/ShopCopy.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "tests/support/OldShop.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Runs a one-value query and returns the first column of its first row.
qint64 countOf(Database& db, const char* sql) {
    Statement count(db, sql);
    count.next();
    return count.integer(0);
}
} // namespace

// The shop's steps up to `version`, for a file left at an earlier version.
std::vector<migrations::Step> shopStepsUpTo(int version) {
    // Keeps the order of shopSteps and drops every step above `version`; with 4, steps 5 and later
    // wait for a later migrations::run.
    std::vector<migrations::Step> steps;
    for (const migrations::Step& step : migrations::shopSteps())
        if (step.version <= version)
            steps.push_back(step);
    return steps;
}

class MigrationsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    // The file is set to version 1 and given steps 1 to 3: only 2 and 3 run, in that order, and
    // the file ends at 3. A second run finds nothing above 3 and leaves `ran` as it was.
    void onlyStepsAboveTheFileVersionRunInOrder() {
        TempShop shop;
        auto db = shop.open();
        QStringList ran;
        // Each step made here records its own version in `ran` when it runs, which shows which
        // steps ran and in what order.
        const auto step = [&ran](int version) {
            return migrations::Step{
                version, [&ran, version](Database&) { ran.append(QString::number(version)); }};
        };
        migrations::setFileVersion(*db, 1);
        const std::vector<migrations::Step> steps = {step(1), step(2), step(3)};
        QCOMPARE(migrations::newestVersion(steps), 3);
        migrations::run(*db, steps);
        QCOMPARE(ran, QStringList({"2", "3"}));
        QCOMPARE(migrations::fileVersion(*db), 3);
        migrations::run(*db, steps);
        QCOMPARE(ran, QStringList({"2", "3"}));
    }

    // A fresh file and an upgraded one must be the same schema, or later steps would meet
    // two kinds of file.
    void freshFileMatchesAnUpgradedOne() {
        // An old file upgraded by the shop's own steps and a freshly made file must both stand at
        // the newest version and have identical schema rows.
        OldShop old;
        auto upgraded = old.open();
        migrations::run(*upgraded);
        TempShop fresh;
        auto made = fresh.open();
        QCOMPARE(migrations::fileVersion(*made), migrations::newestVersion());
        QCOMPARE(migrations::fileVersion(*upgraded), migrations::newestVersion());
        QCOMPARE(schemaRows(*upgraded), schemaRows(*made));
    }

    // storedAs is an SQL literal written into both amount columns. For example, the text '45.50'
    // becomes 45.5, a third keeps 15 digits, 1e15 is written out in full, -0.0 becomes 0, '12,5'
    // is no number and is kept as it was, and NULL stays null.
    void packageAmountsBecomeTheirShortestText_data() {
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QString>("becomes");
        QTest::newRow("whole number") << "100.0"
                                      << "text:100";
        QTest::newRow("integer in a number column") << "7"
                                                    << "text:7";
        QTest::newRow("trailing zero dropped") << "'45.50'"
                                               << "text:45.5";
        QTest::newRow("tenth") << "0.1"
                               << "text:0.1";
        QTest::newRow("a third, 15 digits") << "1.0 / 3"
                                            << "text:0.333333333333333";
        QTest::newRow("large, never exponent form") << "1e15"
                                                    << "text:1000000000000000";
        QTest::newRow("negative") << "-32768.5"
                                  << "text:-32768.5";
        QTest::newRow("negative zero") << "-0.0"
                                       << "text:0";
        QTest::newRow("text that is no number kept") << "'12,5'"
                                                     << "text:12,5";
        QTest::newRow("empty kept") << "NULL"
                                    << "null";
    }
    void packageAmountsBecomeTheirShortestText() {
        QFETCH(QString, storedAs);
        QFETCH(QString, becomes);
        OldShop old;
        auto db = old.open();
        // The literal is pasted into the statement twice, so rows holding text carry their own
        // quotes.
        const QByteArray insert = "INSERT INTO tblPackages (ID, PackageName, Charge,"
                                  " PackageDiscount, PackageNotes) VALUES (40, 'Probe', " +
                                  storedAs.toUtf8() + ", " + storedAs.toUtf8() + ", NULL)";
        db->execute(insert.constData());
        migrations::run(*db);
        // The last typed row is the probe: its ID and name, then both amount columns in the
        // expected form, then the null notes.
        QCOMPARE(typedRows(*db, "tblPackages").last(),
                 QStringLiteral("integer:40|text:Probe|%1|%1|null").arg(becomes));
    }

    // Each bill, kept-aside bill and day's totals gets the day its date text stands for, read in
    // the form the till writes; a text that is no such date gets none.
    void upgradedBillsKnowTheirDay() {
        OldShop old;
        auto db = old.open();
        // Stops at version 4, so the rows planted below are there when the later steps fill in the
        // days.
        migrations::run(*db, shopStepsUpTo(4));
        db->execute("UPDATE tblBills SET BillDate = 'the 14th' WHERE BillNo = 2");
        db->execute("INSERT INTO tblBillsDeleted (BillNo, BillDate) VALUES (90, '12/31/25')");
        db->execute("INSERT INTO tblStatus (StatusDate, Customers) VALUES ('2/29/24', 1)");
        migrations::run(*db);
        // Each row becomes "date text=day", with "none" when the day is null.
        const auto days = [&db](const char* sql) {
            QStringList found;
            for (Statement query(*db, sql); query.next();)
                found << query.text(0) + '=' + (query.isNull(1) ? "none" : query.text(1));
            return found;
        };
        // Bill 1's "3/14/24" reads as month/day/year and gives 2024-03-14, while "the 14th" gives
        // no day; likewise "2/29/24" below gives the leap day 2024-02-29.
        QCOMPARE(days("SELECT BillDate, BillDay FROM tblBills WHERE BillNo <= 2 ORDER BY BillNo"),
                 QStringList({"3/14/24=2024-03-14", "the 14th=none"}));
        QCOMPARE(days("SELECT BillDate, BillDay FROM tblBillsDeleted"),
                 QStringList({"12/31/25=2025-12-31"}));
        QVERIFY(days("SELECT StatusDate, StatusDay FROM tblStatus").contains("2/29/24=2024-02-29"));
    }

    // The counts the log reads after an upgrade are those of the bills the file already held,
    // and go on following saves and deletes.
    void upgradedBillsAreCountedForTheLog() {
        OldShop old;
        auto db = old.open();
        migrations::run(*db);
        QStringList values;
        // Gathers every distinct value of the four searchable columns from the upgraded bills as
        // "column=value".
        for (const char* column : {"Cashier", "CustomerName", "ComputerNo", "Package"}) {
            Statement distinct(
                *db, (QByteArray("SELECT DISTINCT ") + column + " FROM tblBills").constData());
            while (distinct.next())
                values << QString::fromLatin1(column) + '=' + distinct.text(0);
        }
        QVERIFY(values.size() >= 4);
        // The unfiltered listing must count every bill, and each gathered value's listing must
        // count the same bills as a direct query on its column.
        const auto check = [&db, &values] {
            QCOMPARE(billlisting::extent(*db, {}).count,
                     countOf(*db, "SELECT count(*) FROM tblBills"));
            const QMap<QString, BillSearch> searches = {{"Cashier", BillSearch::Cashier},
                                                        {"CustomerName", BillSearch::Customer},
                                                        {"ComputerNo", BillSearch::Computer},
                                                        {"Package", BillSearch::Package}};
            for (const QString& value : values) {
                const QString column = value.section('=', 0, 0);
                const BillListing listing{searches.value(column), value.section('=', 1)};
                Statement count(*db, ("SELECT count(*) FROM tblBills WHERE " + column + " = ?")
                                         .toLatin1()
                                         .constData());
                count.bind(1, listing.value);
                count.next();
                QCOMPARE(billlisting::extent(*db, listing).count, count.integer(0));
            }
        };
        check();
        // Deletes the newest bill, then checks again that every listing's count follows the
        // delete.
        bills::remove(*db, billlisting::extent(*db, {}).lastKey);
        check();
    }

    // An upgraded file lists every bill it held, none deleted, with an empty trail; its bills
    // can then be deleted and restored like any other, the counts following.
    void upgradedBillsAreAllListedAndCanBeKeptAside() {
        OldShop old;
        auto db = old.open();
        // Counted before the upgrade, so the checks below compare against what the old file held.
        const qint64 bills = countOf(*db, "SELECT count(*) FROM tblBills");
        QVERIFY(bills > 0);
        migrations::run(*db);
        QCOMPARE(countOf(*db, "SELECT count(*) FROM tblBills"), bills);
        QCOMPARE(countOf(*db, "SELECT count(*) FROM tblBillsDeleted"), qint64(0));
        QCOMPARE(countOf(*db, "SELECT count(*) FROM tblBillAudit"), qint64(0));
        QCOMPARE(billlisting::extent(*db, {}).count, bills);

        const qint64 last = billlisting::extent(*db, {}).lastKey;
        const auto bill = bills::find(*db, last);
        QVERIFY(bill);
        const BillListing byCashier{BillSearch::Cashier, bill->Cashier};
        const qint64 cashierBills = billlisting::extent(*db, byCashier).count;
        // An admin session at a fixed time; the delete and the restore must each succeed, each
        // count drops by one and then comes back, and the bill's trail, empty after the upgrade,
        // then holds two entries.
        const Session admin{QStringLiteral("admin"), true};
        const QDateTime at(QDate(2024, 3, 1), QTime(9, 0));
        QCOMPARE(billchanges::remove(*db, last, admin, at), billchanges::Outcome::Done);
        QCOMPARE(billlisting::extent(*db, {}).count, bills - 1);
        QCOMPARE(billlisting::extent(*db, byCashier).count, cashierBills - 1);
        QCOMPARE(billchanges::restore(*db, last, admin, at), billchanges::Outcome::Done);
        QCOMPARE(billlisting::extent(*db, {}).count, bills);
        QCOMPARE(billlisting::extent(*db, byCashier).count, cashierBills);
        QCOMPARE(billaudit::history(*db, last).size(), std::size_t(2));
    }

    void copyHoldsRowsStillInTheLogAndNeverReplacesAnEarlierCopy() {
        TempShop shop;
        auto db = shop.open();
        {
            // Fifty computers and file version 7 are committed in one transaction; the nonzero
            // -wal file then shows that committed rows are still in the write-ahead log, which the
            // copy must include.
            Transaction transaction(*db);
            Statement insert(
                *db, "INSERT INTO tblComputers (ComputerNo, ComputerStatus) VALUES (?, '1')");
            for (int i = 0; i < 50; ++i)
                insert.bind(1, QStringLiteral("PC%1").arg(i)).run();
            migrations::setFileVersion(*db, 7);
            transaction.commit();
        }
        QVERIFY(QFileInfo(shop.databasePath() + QStringLiteral("-wal")).size() > 0);

        // The copy is named after the version about to be reached; a second copy for the same
        // version gets " (2)" and leaves the first copy's bytes unchanged.
        const QString first = shopcopy::writeBeside(*db, 8);
        QCOMPARE(first, shop.databasePath() + QStringLiteral(".before-v8"));
        const QByteArray firstBytes = fileDigest(first);
        const QString second = shopcopy::writeBeside(*db, 8);
        QCOMPARE(second, shop.databasePath() + QStringLiteral(".before-v8 (2)"));
        QCOMPARE(fileDigest(first), firstBytes);
        // Both copies open with the shop's key and hold all 50 computers at version 7.
        for (const QString& copy : {first, second}) {
            Database opened(copy, TempShop::key());
            QCOMPARE(countOf(opened, "SELECT count(*) FROM tblComputers"), 50);
            QCOMPARE(migrations::fileVersion(opened), 7);
        }
    }
};

QTEST_GUILESS_MAIN(MigrationsTest)
#include "tst_migrations.moc"

#include "shell/StartUp.h"
#include "shell/frmSplash.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Packages.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/OldShop.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

using MessageBoxes::Icon;

namespace {
using Rows = QMap<QString, QStringList>;

Rows everyRow(Database& db) {
    Rows rows;
    for (const char* table : kShopTables)
        rows.insert(QString::fromLatin1(table), typedRows(db, table));
    return rows;
}

// Starting on `dir` ends the program at once with one critical box that begins with `opening`;
// the box's whole text is left in `text`.
void startIsRefused(const QString& dir, const QString& opening, QString& text,
                    const std::vector<migrations::Step>& steps = migrations::shopSteps()) {
    ScriptedMessageBoxes boxes;
    EndRecorder ends;
    {
        StartUp startUp(dir, steps);
        QVERIFY(!startUp.Main());
    }
    QCOMPARE(ends.count, 1);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
    QCOMPARE(boxes.last().icon, Icon::Critical);
    QVERIFY2(boxes.last().text.startsWith(opening), qPrintable(boxes.last().text));
    QVERIFY(visibleWindows<QWidget>().isEmpty());
    text = boxes.last().text;
}
} // namespace

class UpgradeTest : public WindowTest {
    Q_OBJECT
private slots:
    // A file made by the release before schema versions, as an owner brings it to this one.
    void oldFileIsUpgradedOnceAtStartUp() {
        OldShop shop;
        Rows before;
        {
            auto db = shop.open();
            before = everyRow(*db);
        }
        QStringList billsAfterUpgrade;
        QCOMPARE(before.value("tblBills").size(), 5);
        QCOMPARE(before.value("tblPackages").first(),
                 QStringLiteral("integer:1|text:Standard|real:45.5|real:0|text:(None)"));
        const QString copyName =
            QStringLiteral("Main_Data.mdb.before-v%1").arg(migrations::newestVersion());
        const QString copy = QDir(shop.dir()).filePath(copyName);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        {
            StartUp startUp(shop.dir());
            QVERIFY(startUp.Main());
            QVERIFY(boxes.shown.isEmpty());
            QCOMPARE(ends.count, 0);
            QCOMPARE(visibleWindows<frmSplash>().size(), 1);

            auto db = shop.open();
            QCOMPARE(migrations::fileVersion(*db), migrations::newestVersion());
            Rows after = everyRow(*db);
            QCOMPARE(after.take("tblPackages"),
                     QStringList({"integer:1|text:Standard|text:45.5|text:0|text:(None)",
                                  "integer:2|text:Night 'n' Day|text:-5|text:12.5|text:late",
                                  "integer:3|text:Student|text:0.75|text:-2.5|text:ID",
                                  "integer:5|text:Gaming|text:100|text:10|text:(None)",
                                  "integer:6|text:Thirds|text:33.333|text:0.1|text:x"}));
            Rows untouched = before;
            untouched.remove("tblPackages");
            // Bills and day totals keep every value, and gain the day their date text stands for;
            // an older bill was sold in no shift.
            for (const auto& [dated, dateField] : {std::pair{"tblBills", 3}, {"tblStatus", 0}}) {
                for (QString& row : untouched[dated]) {
                    const QString date = row.section(QLatin1Char('|'), dateField, dateField);
                    row += QStringLiteral("|text:") +
                           bills::dayOf(date.mid(date.indexOf(QLatin1Char(':')) + 1)).toString();
                    if (dated == QLatin1String("tblBills"))
                        row += QStringLiteral("|null");
                }
            }
            // The shop's settings gain the desk's marking limit, off, the receipt paper, the
            // printer's page as before, a discount limit that limits nothing and no notes and
            // coins.
            for (QString& row : untouched["tblSettings"])
                row += QStringLiteral("|integer:0|integer:0|integer:100|text:");
            // A usage running at the upgrade stays an open one, without a time limit.
            QVERIFY(!untouched.value("tblNow").isEmpty());
            for (QString& row : untouched["tblNow"])
                row += QStringLiteral("|null");
            QCOMPARE(after.value("tblBills").first().section(QLatin1Char('|'), -2, -2),
                     QStringLiteral("text:2024-03-14"));
            QCOMPARE(after, untouched);
            billsAfterUpgrade = after.value("tblBills");
            // Names still match without regard to letter case and stay unique.
            QCOMPARE(packages::find(*db, QStringLiteral("STANDARD"))->ID, 1);
            QVERIFY_THROWS_EXCEPTION(
                StoreError,
                packages::insert(*db, {7, QStringLiteral("night 'N' day"), QStringLiteral("1"),
                                       QStringLiteral("0"), QStringLiteral("(None)")}));

            // The copy beside it is the file as it was, bills and all, under the same key.
            auto old = shop.open(copy);
            QCOMPARE(migrations::fileVersion(*old), 0);
            QCOMPARE(everyRow(*old), before);
            deleteAllWindows();
        }
        QCOMPARE(filesIn(shop.dir()), QStringList({"Main_Data.mdb", copyName, "Quillmere.ini"}));
        QCOMPARE(QFile::permissions(copy), QFile::permissions(shop.databasePath()));
        const QByteArray copyBytes = fileDigest(copy);

        // The second start finds nothing to do: no second copy, the first one untouched.
        {
            StartUp again(shop.dir());
            QVERIFY(again.Main());
            QVERIFY(boxes.shown.isEmpty());
            deleteAllWindows();
        }
        QCOMPARE(filesIn(shop.dir()), QStringList({"Main_Data.mdb", copyName, "Quillmere.ini"}));
        QCOMPARE(fileDigest(copy), copyBytes);
        auto db = shop.open();
        QCOMPARE(migrations::fileVersion(*db), migrations::newestVersion());
        QCOMPARE(typedRows(*db, "tblBills"), billsAfterUpgrade);
    }

    void newerFileIsRefusedAndLeftAlone_data() {
        QTest::addColumn<bool>("withLog");
        QTest::newRow("closed file") << false;
        QTest::newRow("rows still in its write-ahead log") << true;
    }
    void newerFileIsRefusedAndLeftAlone() {
        QFETCH(bool, withLog);
        TempShop made;
        QTemporaryDir owner;
        const QString path = QDir(owner.path()).filePath(QStringLiteral("Main_Data.mdb"));
        const QString log = path + QStringLiteral("-wal");
        const int newer = migrations::newestVersion() + 1;
        {
            auto db = made.open();
            migrations::setFileVersion(*db, newer);
            db->execute(
                "INSERT INTO tblComputers (ComputerNo, ComputerStatus) VALUES ('PC9', '1')");
            // Copied while the newer program still holds it: the rows are in the log alone.
            if (withLog) {
                QVERIFY(QFile::copy(made.databasePath(), path));
                QVERIFY(QFile::copy(made.databasePath() + QStringLiteral("-wal"), log));
                QVERIFY(QFileInfo(log).size() > 0);
            }
        }
        if (!withLog)
            QVERIFY(QFile::copy(made.databasePath(), path));
        const QByteArray fileBytes = fileDigest(path);
        const QByteArray logBytes = fileDigest(log);

        QString text;
        startIsRefused(owner.path(),
                       QStringLiteral("This shop file was made by a newer version of Quillmere"),
                       text);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(text.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(fileDigest(path), fileBytes);
        QCOMPARE(fileDigest(log), logBytes);
        if (!withLog)
            QCOMPARE(filesIn(owner.path()), QStringList({"Main_Data.mdb"}));
        QVERIFY(QDir(owner.path()).entryList({"*.before-*"}).isEmpty());

        // What the newer program wrote is all still there, the log's rows included.
        Database db(path, TempShop::key());
        QCOMPARE(migrations::fileVersion(db), newer);
        Statement computer(db, "SELECT ComputerStatus FROM tblComputers WHERE ComputerNo = 'PC9'");
        QVERIFY(computer.next());
    }

    // Another program reading the file keeps its log from being emptied, so no sound copy can
    // be made: the upgrade does not start.
    void noCopyNoUpgrade() {
        OldShop shop;
        auto other = shop.open();
        other->execute("UPDATE tblSettings SET Shopname = 'Busy Cafe'");
        auto reading = std::make_unique<Statement>(*other, "SELECT Shopname FROM tblSettings");
        QVERIFY(reading->next());
        QString text;
        startIsRefused(shop.dir(),
                       QStringLiteral("Quillmere must update the shop file for this version, but "
                                      "it could not first write a copy of it. The file has not "
                                      "been changed."),
                       text);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(text.contains(QStringLiteral("another program is using the file")));
        QVERIFY(QDir(shop.dir()).entryList({"*.before-*"}).isEmpty());
        reading.reset();
        QCOMPARE(migrations::fileVersion(*other), 0);
        QCOMPARE(typedRows(*other, "tblPackages").first(),
                 QStringLiteral("integer:1|text:Standard|real:45.5|real:0|text:(None)"));
    }

    // A step that fails after others have written: the whole upgrade is undone.
    void failedUpgradeLeavesTheFileAsItWas() {
        OldShop shop;
        Rows before;
        QStringList schemaBefore;
        {
            auto db = shop.open();
            before = everyRow(*db);
            schemaBefore = schemaRows(*db);
        }
        std::vector<migrations::Step> steps = migrations::shopSteps();
        steps.push_back({migrations::newestVersion() + 1, [](Database& db) {
                             db.execute("DELETE FROM tblBills");
                             throw StoreError("step failed on purpose");
                         }});
        const QString copy = shop.databasePath() +
                             QStringLiteral(".before-v%1").arg(migrations::newestVersion() + 1);
        QString text;
        startIsRefused(shop.dir(),
                       QStringLiteral("Quillmere could not update the shop file for this version."),
                       text, steps);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(text.contains(QDir::toNativeSeparators(copy)));
        QVERIFY(text.contains(QStringLiteral("step failed on purpose")));

        auto db = shop.open();
        QCOMPARE(migrations::fileVersion(*db), 0);
        QCOMPARE(schemaRows(*db), schemaBefore);
        QCOMPARE(everyRow(*db), before);
        QCOMPARE(everyRow(*shop.open(copy)), before);
    }
};

QTEST_MAIN(UpgradeTest)
#include "tst_upgrade.moc"

// quillmere-newdb --url: a shop's tables on an empty PostgreSQL database, and nothing anywhere
// else.
#include "store/Counters.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/ServerTools.h"

#include <QTest>
#include <memory>

namespace {
const QString kNewDb = QStringLiteral(NEWDB_PATH);
const QString kSecret = QStringLiteral("Sesame-7731");
} // namespace

// Runs the new-database tool against fresh databases of one server per program and checks the
// result through the store's own loaders.
class NewDbServerTest : public QObject {
    Q_OBJECT

private:
    servertools::Server server_;

    QString emptyDatabase() { return server_.emptyDatabase(); }

private slots:
    void initTestCase() {
        if (const QString reason = server_.start(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY2(server_.cluster().isRunning(), qPrintable(server_.cluster().error()));
    }

    void makesAShopThatOpens() {
        const QString url = emptyDatabase();
        const servertools::Run made = servertools::run(kNewDb, {QStringLiteral("--url"), url});
        QCOMPARE(made.exitCode, 0);
        // The output must contain "/test_", a part of the target database's URL.
        QVERIFY2(made.output.contains(QStringLiteral("/test_")), qPrintable(made.output));

        Database db(ServerAddress{url, {}, {}});
        // The made database must pass the schema check and carry the newest schema version.
        schema::verify(db);
        QCOMPARE(migrations::fileVersion(db), migrations::newestVersion());
        const std::optional<SettingsRecord> settings = settings::load(db);
        QVERIFY(settings);
        // The first till to start on it sets the shop up.
        QCOMPARE(settings->Firsttime, QStringLiteral("1"));
        // A new shop starts with MarkAfterMinutes and BillNo at zero, and Firsttime left at "1".
        QCOMPARE(settings->MarkAfterMinutes, qint64(0));
        const std::optional<CounterRecord> counters = counters::load(db);
        QVERIFY(counters);
        QCOMPARE(counters->BillNo, qint64(0));
    }

    void refusesADatabaseInUse_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a table")
            << "CREATE TABLE notes (line text); INSERT INTO notes VALUES ('x')";
        QTest::newRow("a sequence") << "CREATE SEQUENCE tickets";
        // Unlike tst_migrate's rows, a view alone also counts as in use.
        QTest::newRow("a view") << "CREATE VIEW answer AS SELECT 42 AS value";
    }
    void refusesADatabaseInUse() {
        QFETCH(QString, sql);
        const QString url = emptyDatabase();
        {
            Database db(ServerAddress{url, {}, {}});
            db.execute(sql.toUtf8().constData());
        }
        const QStringList before = servertools::contentsOf(url);

        // The refusal must leave the relations and row counts exactly as the snapshot above.
        const servertools::Run refused = servertools::run(kNewDb, {QStringLiteral("--url"), url});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.output.contains(QStringLiteral("not empty; nothing was changed")),
                 qPrintable(refused.output));
        QCOMPARE(servertools::contentsOf(url), before);
    }

    void refusesAShopTwice() {
        const QString url = emptyDatabase();
        // The first run must succeed; a second run on the shop it made is refused and changes
        // nothing.
        QCOMPARE(servertools::run(kNewDb, {QStringLiteral("--url"), url}).exitCode, 0);
        const QStringList made = servertools::contentsOf(url);
        const servertools::Run again = servertools::run(kNewDb, {QStringLiteral("--url"), url});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(servertools::contentsOf(url), made);
    }

    // Each failure says what went wrong, and no password ever shows.
    void saysWhyItCannot_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server there")
            << "postgresql://quillmere@127.0.0.1:1/shop" << 1 << "cannot reach the server";
        QTest::newRow("unknown account")
            << "postgresql://nobody@127.0.0.1:%1/postgres" << 1 << "refused the login";
        QTest::newRow("password in the address")
            << "postgresql://quillmere:" + kSecret + "@127.0.0.1:%1/postgres" << 2
            << "QUILLMERE_DB_PASSWORD";
        QTest::newRow("password as an option")
            << "postgresql://quillmere@127.0.0.1:%1/postgres?password=" + kSecret << 2
            << "does not belong on the command line";
        QTest::newRow("not an address") << "mysql:/shop" << 1 << "not a PostgreSQL URL";
    }
    void saysWhyItCannot() {
        QFETCH(QString, url);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // Rows without %1 are passed on unchanged by arg, with only a runtime warning. The
        // password variable is set for every row, so any leak of it would show in the output.
        const servertools::Run failed =
            servertools::run(kNewDb, {QStringLiteral("--url"), url.arg(server_.cluster().port())},
                             {QStringLiteral("QUILLMERE_DB_PASSWORD=") + kSecret});
        QCOMPARE(failed.exitCode, exitCode);
        QVERIFY2(failed.output.contains(expected), qPrintable(failed.output));
        QVERIFY2(!failed.output.contains(kSecret), qPrintable(failed.output));
    }

    void namesItsTwoForms() {
        // Three wrong argument lists: --url alone, none, and --url with two values. Each must end
        // with exit code 2 and print the usage form.
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--url")}, QStringList{},
              QStringList{QStringLiteral("--url"), QStringLiteral("a"), QStringLiteral("b")}}) {
            const servertools::Run wrong = servertools::run(kNewDb, arguments);
            QCOMPARE(wrong.exitCode, 2);
            QVERIFY2(wrong.output.contains(QStringLiteral("quillmere-newdb --url")),
                     qPrintable(wrong.output));
        }
    }
};

QTEST_GUILESS_MAIN(NewDbServerTest)
#include "tst_newdbserver.moc"

// A till pointed at a PostgreSQL server: it opens the shop there, or says plainly why not.
#include "shell/StartUp.h"
#include "shell/frmFirst.h"
#include "shell/frmSplash.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using MessageBoxes::Icon;

// Tests the start-up path against a PostgreSQL server: one PgCluster is started for the whole run,
// each test creates its own database on it, writes the shop's ini file, and runs StartUp::Main,
// then checks which window or single critical message came out.
class ServerStartUpTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<PgCluster> server;

    QString placeOf(const QString& database) const {
        return QStringLiteral("127.0.0.1:%1/%2").arg(server->port()).arg(database);
    }
    QString urlOf(const QString& user, const QString& database) const {
        return QStringLiteral("postgresql://%1@%2").arg(user, placeOf(database));
    }
    // Takes the text after the last slash, which is the database name of a URL built by urlOf or
    // by createDatabase.
    static QString lastPart(const QString& url) { return url.section(QLatin1Char('/'), -1); }

    // The Password key is written only when a password is given, so most tests leave it out of the
    // ini entirely.
    void writeIni(const QString& url, const QString& password = {}) {
        QSettings ini(shop().dir() + QStringLiteral("/Quillmere.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Database/Url"), url);
        if (!password.isEmpty())
            ini.setValue(QStringLiteral("Database/Password"), password);
    }

    // Runs start-up and returns the one message it showed.
    QString refusal() {
        // qFail records the failure, and the early returns then hand back an empty text; a wrong
        // icon is recorded but the text is still returned so the caller's checks also run.
        ScriptedMessageBoxes boxes;
        StartUp startUp(shop().dir());
        if (startUp.Main()) {
            QTest::qFail("start-up went on", __FILE__, __LINE__);
            return {};
        }
        if (boxes.shown.size() != 1) {
            QTest::qFail("not one message", __FILE__, __LINE__);
            return {};
        }
        if (boxes.last().icon != Icon::Critical)
            QTest::qFail("not a critical message", __FILE__, __LINE__);
        return boxes.last().text;
    }

    // Asks the system for a free localhost port; the probe closes when it is destroyed on return,
    // so nothing is listening on the returned port.
    static int closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

private slots:
    void initTestCase() {
        // Without a usable PostgreSQL the whole class is skipped rather than failed.
        if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        server = std::make_unique<PgCluster>();
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
    }

    void cleanup() {
        // Clears the variable that theEnvironmentChoosesTheServer sets, so it does not steer the
        // start-up of later tests.
        qunsetenv("QUILLMERE_DB_URL");
        WindowTest::cleanup();
    }

    void aShopOnTheServerOpensItsFirstWindow_data() {
        QTest::addColumn<bool>("setUp");
        QTest::newRow("fresh shop: first-run setup") << false;
        QTest::newRow("shop in use: splash") << true;
    }
    void aShopOnTheServerOpensItsFirstWindow() {
        QFETCH(bool, setUp);
        const QString url = server->createDatabase();
        {
            // The setup connection lives in its own scope, so it is closed before StartUp opens
            // the same database.
            Database db(ServerAddress{url, {}, {}});
            schema::createFresh(db);
            // Firsttime set to 0 marks the shop as already set up, which leads to the splash
            // window instead of the first-run window.
            if (setUp)
                db.execute("UPDATE tblSettings SET Firsttime = '0'");
        }
        writeIni(url);
        ScriptedMessageBoxes boxes;
        StartUp startUp(shop().dir());
        QVERIFY(startUp.Main());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(visibleWindow<frmFirst>() != nullptr, !setUp);
        QCOMPARE(visibleWindow<frmSplash>() != nullptr, setUp);
    }

    // The environment's address wins over the ini's.
    void theEnvironmentChoosesTheServer() {
        // The ini points at a database that does not exist; reaching the first-run window shows
        // that the environment's URL was the one used.
        writeIni(urlOf(QStringLiteral("quillmere"), QStringLiteral("nowhere")));
        const QString url = server->createDatabase();
        {
            Database db(ServerAddress{url, {}, {}});
            schema::createFresh(db);
        }
        qputenv("QUILLMERE_DB_URL", url.toUtf8());
        ScriptedMessageBoxes boxes;
        StartUp startUp(shop().dir());
        QVERIFY(startUp.Main());
        QVERIFY(visibleWindow<frmFirst>());
    }

    // In each expected start, %1 is replaced by the port and %2 by the place of the test's
    // database.
    void whatStopsItIsSaidPlainly_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("start");
        QTest::newRow("no server there")
            << "closed"
            << "Quillmere cannot reach the shop's database server at 127.0.0.1:%1/";
        QTest::newRow("unknown user") << "user"
                                      << "The shop's database server at %2 refused Quillmere's "
                                         "login.";
        QTest::newRow("no shop in the database") << "empty"
                                                 << "The database %2 holds no Quillmere shop.";
        QTest::newRow("a field missing") << "nofield"
                                         << "Quillmere could not open the shop on the database "
                                            "server at %2.";
        QTest::newRow("not a URL") << "garbled"
                                   << "Quillmere cannot reach the shop's database server at";
    }
    void whatStopsItIsSaidPlainly() {
        QFETCH(QString, problem);
        QFETCH(QString, start);
        const QString url = server->createDatabase();
        const QString database = lastPart(url);
        // The closed case needs its port both in the ini and in the expected message, so it is
        // chosen once here.
        const int port = problem == "closed" ? closedPort() : server->port();
        // The closed and user cases put the password in the ini's own key, and the garbled case
        // puts it inside the URL, so each case checks that the message leaves it out.
        if (problem == "closed")
            writeIni(QStringLiteral("postgresql://quillmere@127.0.0.1:%1/shop").arg(port),
                     QStringLiteral("s3cret-pw"));
        else if (problem == "user")
            writeIni(urlOf(QStringLiteral("nobody"), database), QStringLiteral("s3cret-pw"));
        else if (problem == "garbled")
            writeIni(QStringLiteral("postgresql://quillmere:s3cret-pw@[bad"));
        else
            writeIni(url);
        // The shop's schema is built and then one column is dropped, so the database holds a shop
        // that lacks a field.
        if (problem == "nofield") {
            Database db(ServerAddress{url, {}, {}});
            schema::createFresh(db);
            db.execute("ALTER TABLE tblBills DROP COLUMN Reference");
        }
        const QString text = refusal();
        start.replace(QStringLiteral("%1"), QString::number(port))
            .replace(QStringLiteral("%2"), placeOf(database));
        QVERIFY2(text.startsWith(start), qPrintable(text));
        // No refusal may repeat the password, whether it was given in the ini's key or inside the
        // URL.
        QVERIFY2(!text.contains(QStringLiteral("s3cret-pw")), qPrintable(text));
    }

    // The first till of a newer version brings the shared shop up to it.
    void anOlderShopOnTheServerIsUpgraded() {
        const QString url = server->createDatabase();
        {
            // The old shop is built at the first server version, marked as set up, and given one
            // bill dated in the old text form, all in one committed transaction.
            Database db(ServerAddress{url, {}, {}});
            Transaction transaction(db);
            serverschema::create(db);
            serverschema::setVersion(db, serverschema::kFirstVersion);
            db.execute("UPDATE tblSettings SET Firsttime = '0'");
            db.execute("INSERT INTO tblBills (BillNo, BillDate) VALUES (1, '3/14/24')");
            transaction.commit();
        }
        writeIni(url);
        ScriptedMessageBoxes boxes;
        StartUp startUp(shop().dir());
        // Start-up succeeds silently, and the database is then at the newest version.
        QVERIFY(startUp.Main());
        QVERIFY(boxes.shown.isEmpty());
        Database db(ServerAddress{url, {}, {}});
        QCOMPARE(migrations::fileVersion(db), migrations::newestVersion());
        Statement day(db, "SELECT BillDay FROM tblBills WHERE BillNo = 1");
        QVERIFY(day.next());
        // The upgrade derived BillDay in ISO form from the old BillDate text 3/14/24.
        QCOMPARE(day.text(0), QStringLiteral("2024-03-14"));
        // The upgraded settings carry MarkAfterMinutes 0 and a receipt paper of PrinterPage.
        QCOMPARE(settings::load(db)->MarkAfterMinutes, qint64(0));
        QCOMPARE(shopsettings::from(*settings::load(db))->receiptPaper, ReceiptPaper::PrinterPage);
    }

    // A shop made by another version of the program is left alone.
    void anotherVersionIsRefusedUntouched() {
        const QString url = server->createDatabase();
        {
            Database db(ServerAddress{url, {}, {}});
            schema::createFresh(db);
            // Raising the stored version by one makes the shop newer than this program knows.
            db.execute("UPDATE tblSchemaVersion SET Version = Version + 1");
        }
        writeIni(url);
        const QString text = refusal();
        QVERIFY2(text.contains(QStringLiteral("has format version")), qPrintable(text));
        Database db(ServerAddress{url, {}, {}});
        // The refused shop keeps its raised version, so start-up wrote nothing to it.
        QCOMPARE(migrations::fileVersion(db), migrations::newestVersion() + 1);
    }
};

QTEST_MAIN(ServerStartUpTest)
#include "tst_serverstartup.moc"

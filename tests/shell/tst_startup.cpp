/*
 * Tests how StartUp::Main ends against a temporary shop: which message box it shows, how many ends
 * it asks for, which windows stay visible and what fileState reports. Helpers in the anonymous
 * namespace prepare the shop before a StartUp is built on shop().dir(). They fill it with bills,
 * leave a write-ahead log, spoil bytes or set Firsttime. ScriptedMessageBoxes and EndRecorder are
 * created before each StartUp so they capture every box it shows and every end it requests.
 * Refused files are compared by SHA-256 digest before and after, to prove they are kept byte for
 * byte.
 */
#include "shell/StartUp.h"
#include "shell/frmFirst.h"
#include "shell/frmLogin.h"
#include "shell/frmQuillmere.h"
#include "shell/frmSplash.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTest>

using MessageBoxes::Icon;

namespace {
// Returns an empty array when the file cannot be opened, so an absent file (for example no -wal
// log) compares equal to another absent file.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A shop whose pages are mostly bills, so that a spoilt page far into the file is one that
// opening it never reads.
void fillWithBills(const TempShop& shop) {
    // Firsttime '0' sends start-up to the splash rather than the setup window.
    auto db = shop.open();
    db->execute("UPDATE tblSettings SET Firsttime = '0'");
    // The recursive CTE yields i = 1..3000, one bill per value; row 7, for instance, gets BillNo 7
    // and Total 10.5.
    db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                " INSERT INTO tblBills (BillNo, Cashier, CustomerName, BillDate, Total, Reference)"
                " SELECT i, 'anne', 'customer ' || i, '3/14/26', i * 1.5, '(None)' FROM n");
}

// Leaves a log with content beside the file, as a till that was cut off would.
void leaveLog(const TempShop& shop) {
    // The change is made and the connection closed with closeUntouched, which the caller relies on
    // to leave the update in the -wal file; the test checks the log is non-empty.
    auto db = shop.open();
    db->execute("UPDATE tblSettings SET Shopname = 'Net Corner'");
    db->closeUntouched();
}

// how is "half", "flip" or anything else, which zeroes bytes 512 to 1023; "schema" damage is done
// by the caller, not here.
void damage(const QString& path, const QString& how) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    if (how == QLatin1String("half")) {
        // A 4,096,000-byte file, for example, is cut to 2,048,000 bytes.
        QVERIFY(file.resize(size / 2));
    } else if (how == QLatin1String("flip")) {
        // Reading one byte moves the position, so the seek is repeated before writing the byte
        // back with bit 0x10 flipped.
        QVERIFY(file.seek(size * 3 / 4));
        const char byte = file.read(1).at(0);
        QVERIFY(file.seek(size * 3 / 4));
        file.write(QByteArray(1, char(byte ^ 0x10)));
    } else {
        // The first page written only up to its middle.
        QVERIFY(file.seek(512));
        file.write(QByteArray(512, '\0'));
    }
}

// Bound as a parameter so any text, including "1 " with its trailing space, is stored exactly as
// given.
void setFirsttime(const TempShop& shop, const QString& value) {
    auto db = shop.open();
    Statement update(*db, "UPDATE tblSettings SET Firsttime = ?");
    update.bind(1, value).run();
}
} // namespace

// The top-level windows in the order they were shown.
class ShowOrder : public QObject {
public:
    // objectName of each top-level window, appended in the order its Show event arrived.
    QStringList shown;

protected:
    // Returns false so the Show event still reaches the widget; child widgets are skipped by the
    // isWindow check.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            shown.append(watched->objectName());
        return false;
    }
};

class StartUpTest : public WindowTest {
    Q_OBJECT
private slots:
    void unusableDatabaseEndsWithCode0002_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("wrong key") << "wrongkey";
        QTest::newRow("table missing") << "notable";
        QTest::newRow("field missing") << "nofield";
    }
    // Each row spoils the shop in one way before start-up, then expects one critical box, one end,
    // no window and no change to the folder.
    void unusableDatabaseEndsWithCode0002() {
        QFETCH(QString, damage);
        const QString path = shop().databasePath();
        if (damage == QLatin1String("missing")) {
            QFile::remove(path);
        } else if (damage == QLatin1String("wrongkey")) {
            // The key comes from the environment; it is unset right after Main so later tests open
            // the shop with the usual key.
            qputenv("QUILLMERE_DB_KEY", "another key");
        } else if (damage == QLatin1String("notable") || damage == QLatin1String("nofield")) {
            // "notable" drops tblBills outright; "nofield" rebuilds tblClac with only ID, NowNo
            // and BillNo, so its other columns are gone.
            auto db = shop().open();
            db->execute(damage == QLatin1String("notable")
                            ? "DROP TABLE tblBills"
                            : "CREATE TABLE tblOld AS SELECT ID, NowNo, BillNo FROM tblClac");
            if (damage == QLatin1String("nofield")) {
                db->execute("DROP TABLE tblClac");
                db->execute("ALTER TABLE tblOld RENAME TO tblClac");
            }
        } else {
            // Rewrites in place: "empty" leaves 0 bytes, "garbage" the same length of 0x5a bytes,
            // "truncated" the first half (8192 bytes become 4096).
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray original = file.readAll();
            const QByteArray replacement = damage == QLatin1String("empty") ? QByteArray()
                                           : damage == QLatin1String("garbage")
                                               ? QByteArray(original.size(), '\x5a')
                                               : original.left(original.size() / 2);
            // The file position sits at the end after readAll, so it is reset before writing the
            // replacement.
            file.resize(0);
            file.seek(0);
            file.write(replacement);
        }
        // Taken after the damage, so the later checks show start-up neither changed the file nor
        // left any new file such as a log or lock.
        const QByteArray before = digest(path);
        const QStringList filesBefore = QDir(shop().dir()).entryList(QDir::Files);

        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        StartUp startUp(shop().dir());
        // Main returns false when start-up is refused before any window is shown.
        QVERIFY(!startUp.Main());
        qunsetenv("QUILLMERE_DB_KEY");
        // Only a file cut short is known to be spoilt; the others cannot be told from a foreign
        // file.
        QCOMPARE(startUp.fileState(), damage == QLatin1String("truncated")
                                          ? StartUp::FileState::Damaged
                                          : StartUp::FileState::Unusable);

        QCOMPARE(ends.count, 1);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text, QStringLiteral("System Error!\n(Error Code = QTP0005100#0002)\n"
                                                   "Contact Brackwell Lab Support Center for more "
                                                   "information."));
        QCOMPARE(digest(path), before);
        QCOMPARE(QDir(shop().dir()).entryList(QDir::Files), filesBefore);
        // Neither a splash, a setup window nor the main desk may be left showing after a refused
        // start.
        QVERIFY(visibleWindows<QWidget>().isEmpty());
    }

    // A spoilt file is refused and kept byte for byte, file and log alike: before any window when
    // opening it shows the damage, else once every page has been read after the window showed.
    void damagedFileIsRefusedUntouched_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withLog");
        QTest::addColumn<bool>("foundAfterWindow");
        QTest::newRow("cut to half, log beside") << "half" << true << true;
        QTest::newRow("cut to half") << "half" << false << false;
        QTest::newRow("byte flipped at 3/4") << "flip" << false << true;
        QTest::newRow("byte flipped at 3/4, log beside") << "flip" << true << true;
        QTest::newRow("half-written header") << "header" << false << false;
        QTest::newRow("half-written header, log beside") << "header" << true << false;
        QTest::newRow("schema text garbled") << "schema" << false << false;
    }
    // foundAfterWindow is also what Main returns: true when the window was already shown before
    // the full read found the damage.
    void damagedFileIsRefusedUntouched() {
        QFETCH(QString, how);
        QFETCH(bool, withLog);
        QFETCH(bool, foundAfterWindow);
        fillWithBills(shop());
        if (withLog)
            leaveLog(shop());
        const QString path = shop().databasePath();
        const QString log = path + QStringLiteral("-wal");
        // Confirms leaveLog produced a non-empty log exactly in the rows that asked for one.
        QCOMPARE(QFileInfo(log).size() > 0, withLog);
        if (how == QLatin1String("schema")) {
            auto db = shop().open();
            // writable_schema lets sqlite_master be edited; the trigger's SQL becomes text that
            // cannot be parsed, so the schema itself is spoilt.
            db->execute("PRAGMA writable_schema=ON");
            db->execute(
                "UPDATE sqlite_master SET sql = 'CREATE TRIGGER garbled' WHERE type = 'trigger'");
        } else {
            damage(path, how);
        }
        // Digests taken after the damage; an absent log digests to an empty array.
        const QByteArray fileBefore = digest(path);
        const QByteArray logBefore = digest(log);

        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        QStringList handed;
        {
            StartUp startUp(shop().dir());
            // Collects every path handed to the handler; exactly one call with the database path
            // is expected.
            startUp.setDamagedFileHandler([&](const QString& file) { handed.append(file); });
            QCOMPARE(startUp.Main(), foundAfterWindow);
            // Up to 30 seconds, since in some rows the damage is only found once every page has
            // been read after the window showed.
            QTRY_COMPARE_WITH_TIMEOUT(ends.count, 1, 30000);
            QCOMPARE(startUp.fileState(), StartUp::FileState::Damaged);
            QVERIFY(visibleWindows<QWidget>().isEmpty());
        } // the till's end: nothing may be moved from the log into the file
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text,
                 MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed));
        QCOMPARE(handed, QStringList{path});
        QCOMPARE(digest(path), fileBefore);
        QCOMPARE(digest(log), logBefore);
        // The log is neither deleted nor created by the refused start.
        QCOMPARE(QFile::exists(log), withLog);
    }

    // A sound file is read whole after the window shows, and then written as usual.
    void soundFileIsCheckedAfterTheWindowShows() {
        fillWithBills(shop());
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        StartUp startUp(shop().dir());
        QVERIFY(startUp.Main());
        // Right after Main the check is still running; the wait then expects it to reach Sound
        // with no box and no end.
        QCOMPARE(startUp.fileState(), StartUp::FileState::Checking);
        QTRY_COMPARE_WITH_TIMEOUT(startUp.fileState(), StartUp::FileState::Sound, 30000);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(ends.count, 0);
    }

    void missingSettingsRecordEndsWithCode0003() {
        // Removes the only settings row; the shop otherwise stays readable, so only the settings
        // lookup fails.
        shop().open()->execute("DELETE FROM tblSettings");
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        StartUp startUp(shop().dir());
        QVERIFY(!startUp.Main());
        QCOMPARE(ends.count, 1);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text, QStringLiteral("System Error!\n(Error Code = QTP0005100#0003)\n"
                                                   "Contact Brackwell Lab Support Center for more "
                                                   "information."));
        QVERIFY(visibleWindows<QWidget>().isEmpty());
    }

    void secondCopyIsRefused() {
        setFirsttime(shop(), QStringLiteral("0"));
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        // running stays alive, holding the shop, while the second StartUp is tried.
        StartUp running(shop().dir());
        QVERIFY(running.Main());
        // Clears the first start's windows so the final check sees only what the second start
        // left.
        deleteAllWindows();
        StartUp second(shop().dir());
        QVERIFY(!second.Main());
        QCOMPARE(ends.count, 1);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text, QStringLiteral("Application is already running!"));
        QVERIFY(visibleWindows<QWidget>().isEmpty());
    }

    // Only the exact text "1" opens setup; "1 " with a trailing space and other text go to the
    // splash like "0".
    void firstWindowFollowsFirsttime_data() {
        QTest::addColumn<QString>("firsttime");
        QTest::addColumn<bool>("setupShown");
        QTest::newRow("fresh") << "1" << true;
        QTest::newRow("done") << "0" << false;
        QTest::newRow("blank after one") << "1 " << false;
        QTest::newRow("other text") << "yes" << false;
    }
    void firstWindowFollowsFirsttime() {
        QFETCH(QString, firsttime);
        QFETCH(bool, setupShown);
        setFirsttime(shop(), firsttime);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        StartUp startUp(shop().dir());
        QVERIFY(startUp.Main());
        QCOMPARE(visibleWindows<frmFirst>().size(), setupShown ? 1 : 0);
        QCOMPARE(visibleWindows<frmSplash>().size(), setupShown ? 0 : 1);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(ends.count, 0);
    }

    void splashOpensMainThenLoginOnItsThirdTick() {
        setFirsttime(shop(), QStringLiteral("0"));
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        StartUp startUp(shop().dir());
        QVERIFY(startUp.Main());
        frmSplash* splash = visibleWindows<frmSplash>().value(0);
        QVERIFY(splash);

        // Main has written these values under the user-scope settings before the splash ticks.
        QSettings quillmere(QSettings::UserScope, QStringLiteral("Quillmere"));
        QCOMPARE(quillmere.value(QStringLiteral("V100/Name")).toString(),
                 QStringLiteral("Quillmere 1.0"));
        QCOMPARE(quillmere.value(QStringLiteral("V100/Code")).toString(),
                 QStringLiteral("QTP0005100"));
        QCOMPARE(quillmere.value(QStringLiteral("V100/Version")).toString(),
                 QStringLiteral("1.0.0"));
        // Stored in native separators, so the expected value is converted the same way.
        const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        QCOMPARE(quillmere.value(QStringLiteral("V100/Path")).toString(), folder);
        QSettings maker(QSettings::UserScope, QStringLiteral("Brackwell Lab"));
        QCOMPARE(maker.value(QStringLiteral("Apps/QTP0006100")).toString(), folder);

        // The timer slot is called directly; the first two ticks open nothing.
        splash->Timer1_Timer();
        splash->Timer1_Timer();
        QVERIFY(visibleWindows<frmQuillmere>().isEmpty());
        QVERIFY(visibleWindows<frmLogin>().isEmpty());
        ShowOrder order;
        // The filter is installed only around the third tick, so only the windows that tick shows
        // are recorded.
        qApp->installEventFilter(&order);
        splash->Timer1_Timer();
        // Lets any events posted by the third tick be delivered before the filter is removed.
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&order);
        QCOMPARE(order.shown, QStringList({"frmQuillmere", "frmLogin"}));
        QVERIFY(visibleWindows<frmSplash>().isEmpty());
        QCOMPARE(visibleWindows<frmQuillmere>().size(), 1);
        QCOMPARE(visibleWindows<frmLogin>().size(), 1);
        // The main desk is shown but disabled while the login window is open.
        QVERIFY(!visibleWindows<frmQuillmere>().first()->isEnabled());
        QCOMPARE(visibleWindows<frmQuillmere>().first()->windowTitle(),
                 QStringLiteral("Brackwell Quillmere 1.0 - [ Internet Cafe ]"));
        // The settings read at start-up reach the desk.
        QCOMPARE(visibleWindows<frmQuillmere>().first()->shopSettings().currencyUnit,
                 QStringLiteral("Rs"));
    }

    void splashTicksOnARealTimer() {
        setFirsttime(shop(), QStringLiteral("0"));
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        StartUp startUp(shop().dir());
        QVERIFY(startUp.Main());
        // Uses the splash's own timer; login must appear within 10 seconds and the splash must be
        // gone.
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows<frmLogin>().size(), 1, 10000);
        QVERIFY(visibleWindows<frmSplash>().isEmpty());
    }
};

QTEST_MAIN(StartUpTest)
#include "tst_startup.moc"

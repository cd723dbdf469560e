/*
 * Exercises backups::write, the backup list, and the BackupService and BackupSchedule pair against
 * a real encrypted shop file. Backups go through plan(), which targets the default folder beside
 * the shop file, and taken() and leftWorkingFiles() then inspect that folder. The failure tests
 * show that a refused, abandoned or killed backup leaves the earlier backups in place and no
 * *.part files. The kill test runs the program named by BACKUP_CHILD as a separate process so it
 * can be stopped mid-copy. The service tests spy on its signals to check that work leaves the
 * calling thread and that the schedule backs up only when today has no backup.
 */
#include "backup/BackupError.h"
#include "backup/BackupFiles.h"
#include "backup/BackupSchedule.h"
#include "backup/BackupService.h"
#include "backup/BackupWriter.h"
#include "store/Database.h"
#include "store/OnlineBackup.h"
#include "store/StoreError.h"
#include "store/Users.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ShopTemplate.h"
#include "tests/support/ShopTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using backups::BackupFile;

namespace {
// A fixed base time; tests set the clock relative to it so backup names and order are known.
const QDateTime kMorning(QDate(2026, 12, 13), QTime(9, 0));

// File names only, in the order list gives them, so comparisons do not depend on the folder's
// path.
QStringList pathsOf(const QList<BackupFile>& files) {
    QStringList paths;
    for (const BackupFile& file : files)
        paths.append(QFileInfo(file.path).fileName());
    return paths;
}

qint64 billsIn(const QString& path, const QString& key) {
    // Opening with the wrong key throws StoreError, as isEncryptedWithTheShopKey checks.
    Database copy(path, key, Database::Mode::ReadOnly);
    return onlinebackup::contents(copy).bills;
}

// Runs the sqlcipher shell on `path`; its output, errors included.
QString sqlcipherShell(const QString& path, const QString& script) {
    // The script goes in on standard input and the channel is then closed, so the shell ends at
    // the end of its input. With merged channels, an error such as "not a database" comes back as
    // output.
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sqlcipher"), {path});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished();
    return QString::fromUtf8(shell.readAll()).trimmed();
}
} // namespace

class BackupWriterTest : public ShopTest {
    Q_OBJECT

    QString folder() { return backups::defaultFolder(shop().databasePath()); }
    backups::Plan plan(int keep = 14) {
        // Keeps 14 backups unless a test asks for fewer.
        return {shop().databasePath(), shoptemplate::fastKey(), folder(), keep};
    }
    QList<BackupFile> taken() { return backups::list(folder(), shop().databasePath()); }
    QStringList leftWorkingFiles() {
        // Hidden is included so a working file is found whatever its name looks like.
        return QDir(folder()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    }

private slots:
    // Bills still in the write-ahead log are missing from a copy of the file alone; the backup
    // reads them through its connection.
    void holdsCommitsStillInTheLog() {
        // With automatic checkpoints off, committed pages stay in the -wal file, so a plain copy
        // of the main file sees no bills.
        db().execute("PRAGMA wal_autocheckpoint=0");
        addSampleBills(db(), 40);
        QTemporaryDir elsewhere;
        const QString fileAlone = elsewhere.filePath(QStringLiteral("Main_Data.mdb"));
        QVERIFY(QFile::copy(shop().databasePath(), fileAlone));
        QCOMPARE(billsIn(fileAlone, shoptemplate::fastKey()), 0);

        const backups::Written written = backups::write(plan());
        QCOMPARE(written.contents.bills, 40);
        QCOMPARE(written.contents.lastBillNo, std::optional<qint64>(40));
        QCOMPARE(billsIn(written.path, shoptemplate::fastKey()), 40);
        // The log still holds data afterwards, so the backup read the bills through its connection
        // rather than by checkpointing them into the shop file.
        QVERIFY(QFileInfo(shop().databasePath() + QStringLiteral("-wal")).size() > 0);
        // One file that carries everything.
        QVERIFY(!QFileInfo::exists(written.path + QStringLiteral("-wal")));
    }

    void isEncryptedWithTheShopKey() {
        addSampleBills(db(), 7);
        backups::Plan byPassphrase = plan();
        // Backs up with the passphrase from TempShop::key in place of the fast key, so the shell
        // below can open the copy with it.
        byPassphrase.key = TempShop::key();
        const backups::Written written = backups::write(byPassphrase);

        QFile file(written.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The copy does not start with the plain SQLite header, and a word from the bill data does
        // not appear anywhere in its bytes.
        QVERIFY(!file.read(16).startsWith("SQLite format 3"));
        QVERIFY(!file.readAll().contains("CASH"));
        QCOMPARE(sqlcipherShell(written.path, QStringLiteral("PRAGMA key = '%1';\n"
                                                             "SELECT count(*) FROM tblBills;\n")
                                                  .arg(TempShop::key())),
                 QStringLiteral("7"));
        // Without a key the shell cannot read the file at all.
        QVERIFY(sqlcipherShell(written.path, QStringLiteral("SELECT count(*) FROM tblBills;\n"))
                    .contains(QStringLiteral("not a database")));
        QVERIFY_THROWS_EXCEPTION(StoreError, Database(written.path, QStringLiteral("wrong key"),
                                                      Database::Mode::ReadOnly));
    }

    void keepsTheNewest_data() {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("backups");
        QTest::newRow("fewer than kept") << 14 << 3;
        QTest::newRow("as many as kept") << 3 << 3;
        QTest::newRow("more than kept") << 3 << 5;
        QTest::newRow("keep one") << 1 << 4;
    }
    void keepsTheNewest() {
        QFETCH(int, keep);
        QFETCH(int, backups);
        FixedClock clock(kMorning);
        QStringList written;
        for (int i = 0; i < backups; ++i) {
            // Two within one second each time: the later one must still count as newer.
            clock.set(kMorning.addSecs(3600 * (i / 2)));
            // prepend leaves the newest first, matching the order of taken().
            written.prepend(QFileInfo(backups::write(plan(keep)).path).fileName());
        }
        // With keep 14 and three backups, mid returns all three.
        QCOMPARE(pathsOf(taken()), written.mid(0, keep));
        QVERIFY(leftWorkingFiles().isEmpty());
    }

    void failedBackupLeavesEarlierOnes_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("folder is a file") << "folder is a file";
        QTest::newRow("shop file missing") << "shop file missing";
        QTest::newRow("folder not writable") << "folder not writable";
        QTest::newRow("wrong key") << "wrong key";
        QTest::newRow("abandoned") << "abandoned";
    }
    void failedBackupLeavesEarlierOnes() {
        QFETCH(QString, failure);
        addSampleBills(db(), 12);
        FixedClock clock(kMorning);
        backups::Plan failing = plan();
        QTemporaryDir elsewhere;
        if (failure == QLatin1String("folder is a file")) {
            failing.folder = elsewhere.filePath(QStringLiteral("stick"));
            // An empty file now sits where the target folder should be.
            QFile blocker(failing.folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const backups::Written first = backups::write(plan());
        // A minute later, so a failed backup would not share the first one's name.
        clock.set(kMorning.addSecs(60));
        if (failure == QLatin1String("shop file missing")) {
            failing.shopPath = elsewhere.filePath(QStringLiteral("Main_Data.mdb"));
        } else if (failure == QLatin1String("folder not writable")) {
            // File permissions do not bind the superuser; an immutable folder does.
            if (::geteuid() == 0 &&
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder()}) != 0)
                QSKIP("the folder cannot be made unwritable here");
            QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner);
        } else if (failure == QLatin1String("wrong key")) {
            failing.key = QStringLiteral("not the key");
        }
        // Returning false from the progress callback abandons the backup; only the abandoned case
        // returns false.
        const auto abandon = [&failure](int, int) { return failure != QLatin1String("abandoned"); };

        // Restores write access however the test ends, so the folder can still be cleaned up.
        const auto writable = qScopeGuard([this] {
            if (::geteuid() == 0)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder()});
            QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QVERIFY_THROWS_EXCEPTION(BackupError, backups::write(failing, abandon));
        // Only the first backup remains, still holding its 12 bills.
        QCOMPARE(pathsOf(taken()), QStringList{QFileInfo(first.path).fileName()});
        QCOMPARE(billsIn(first.path, shoptemplate::fastKey()), 12);
        QVERIFY(leftWorkingFiles().isEmpty());
    }

    // A backup killed at any moment of its copy leaves the earlier backups and the shop file as
    // they were, and nothing under a backup's name; the next backup clears what it left.
    void killedBackupLeavesEverythingIntact() {
        // Three thousand bills make the copy long enough for the child's paced steps to be
        // interrupted partway.
        addSampleBills(db(), 3000);
        const backups::Written first = backups::write(plan());
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QUILLMERE_DB_KEY"), shoptemplate::fastKey());
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral(BACKUP_CHILD), {shop().databasePath(), folder()});
            QVERIFY(child.waitForStarted());
            // The child prints once its copy is under way, so the kill lands mid-copy; on a
            // timeout its error output is shown.
            QVERIFY2(child.waitForReadyRead(10000), qPrintable(child.readAllStandardError()));
            // A random pause of up to 199 ms varies the point of each kill.
            QTest::qSleep(QRandomGenerator::global()->bounded(200));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            // CrashExit confirms the child was killed, not that it finished first.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QCOMPARE(pathsOf(taken()), QStringList{QFileInfo(first.path).fileName()});
            QCOMPARE(billsIn(first.path, shoptemplate::fastKey()), 3000);
            onlinebackup::checkSound(db());
            QCOMPARE(onlinebackup::contents(db()).bills, 3000);
        }
        // A minute ahead of real time, so the new backup's name sorts after the first.
        FixedClock later(QDateTime::currentDateTime().addSecs(60));
        backups::write(plan());
        QCOMPARE(taken().size(), 2);
        // The leftovers of the six killed copies are gone, as the next backup clears them.
        QVERIFY(leftWorkingFiles().isEmpty());
    }

    void serviceWorksOffTheCallingThread() {
        addSampleBills(db(), 5);
        BackupService service(plan());
        QList<QThread*> progressThreads;
        connect(
            &service, &BackupService::progress, this,
            [&progressThreads](int) { progressThreads.append(QThread::currentThread()); },
            Qt::DirectConnection);
        QSignalSpy done(&service, &BackupService::backedUp);
        QSignalSpy idle(&service, &BackupService::idle);
        service.backUp();
        // busy is already true when backUp returns, so the work runs after the call.
        QVERIFY(service.busy());
        QVERIFY(done.wait(20000));
        QVERIFY(!progressThreads.isEmpty());
        QVERIFY(!progressThreads.contains(QThread::currentThread()));
        QCOMPARE(done.first().first().value<backups::Written>().contents.bills, 5);
        // idle is emitted once for one backup.
        QCOMPARE(idle.count(), 1);
        QVERIFY(!service.busy());

        QSignalSpy failed(&service, &BackupService::failed);
        QTemporaryDir elsewhere;
        const QString notAFolder = elsewhere.filePath(QStringLiteral("file"));
        QFile(notAFolder).open(QIODevice::WriteOnly);
        // A file in place of a folder makes the backup fail; the count of 1 below shows nothing
        // new in the default folder.
        service.backUp(notAFolder);
        QVERIFY(failed.wait(20000));
        QCOMPARE(taken().size(), 1);

        QSignalSpy surveyed(&service, &BackupService::surveyed);
        service.survey();
        QVERIFY(surveyed.wait(20000));
        const auto found = surveyed.first().first().value<QList<backups::BackupInfo>>();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().bills, 5);
        QCOMPARE(found.first().lastBillNo, std::optional<qint64>(5));
        // Nobody could log in to a file saved before its first-run setup.
        QCOMPARE(found.first().problem, QStringLiteral("taken before the shop was set up"));

        users::insert(db(), {QStringLiteral("Admin"), QStringLiteral("hash"), QString(),
                             QStringLiteral("1")});
        service.backUp();
        QVERIFY(done.wait(20000));
        service.survey();
        QVERIFY(surveyed.wait(20000));
        const auto afterSetUp = surveyed.last().first().value<QList<backups::BackupInfo>>();
        QCOMPARE(afterSetUp.size(), 2);
        // After an administrator is added, the newest backup, listed first, carries no problem.
        QVERIFY(afterSetUp.first().problem.isEmpty());
    }

    void scheduleBacksUpAtTheDaysFirstStart_data() {
        QTest::addColumn<QList<int>>("daysAgo");
        QTest::addColumn<bool>("backsUp");
        QTest::newRow("no backup yet") << QList<int>{} << true;
        QTest::newRow("yesterday's only") << QList<int>{2, 1} << true;
        QTest::newRow("one of today") << QList<int>{1, 0} << false;
    }
    void scheduleBacksUpAtTheDaysFirstStart() {
        QFETCH(QList<int>, daysAgo);
        QFETCH(bool, backsUp);
        FixedClock clock(kMorning);
        for (int days : daysAgo) {
            // Each backup falls an hour before the morning's time that many days back, so 0 still
            // falls on today's date.
            clock.set(kMorning.addDays(-days).addSecs(-3600));
            backups::write(plan());
        }
        clock.set(kMorning);
        BackupService service(plan());
        QSignalSpy done(&service, &BackupService::backedUp);
        BackupSchedule schedule(service, std::chrono::milliseconds(0));
        schedule.start();
        // busy is read straight after start, so the schedule's decision to back up is made within
        // start itself.
        QCOMPARE(service.busy(), backsUp);
        if (backsUp)
            QVERIFY(done.wait(20000));
        QCOMPARE(taken().size(), daysAgo.size() + (backsUp ? 1 : 0));
        // Either way the newest backup is from today.
        QCOMPARE(taken().first().taken.date() == kMorning.date(), true);
    }

    void scheduleRepeatsEveryInterval() {
        FixedClock clock(kMorning);
        backups::write(plan());
        BackupService service(plan());
        QSignalSpy done(&service, &BackupService::backedUp);
        BackupSchedule schedule(service, std::chrono::milliseconds(50));
        schedule.start();
        // A 50 ms interval gives at least two service backups, which with the one written first
        // makes three.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 2, 20000);
        QVERIFY(taken().size() >= 3);
    }
};

// Creates a QCoreApplication with an event loop for the signal spies and the service's thread, and
// no widgets.
QTEST_GUILESS_MAIN(BackupWriterTest)
#include "tst_backupwriter.moc"

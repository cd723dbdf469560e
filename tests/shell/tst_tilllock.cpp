/*
 * Runs the program named by QUILLMERE_STARTUP_PROBE in child processes to test the per-file till
 * lock from outside the test process. Each Till gets a temporary runtime, home and config folder
 * of its own, so each child looks like a separate session. With --hold it stays running after
 * showing its window. firstLine reads the first thing a child prints, either a message's text or
 * "window". The tests cover two tills on the same or different files, a lock file left by a till
 * killed with SIGKILL, and read-only shops.
 */
#include "shell/ShopFileAccess.h"
#include "shell/TillLock.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kAlreadyRunning = QStringLiteral("Application is already running!");
constexpr uid_t kNobody = 65534;

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A till started on `shopDir` in a process of its own, with a runtime folder of its own (another
// session or account); as another account when `asNobody`.
class Till {
public:
    // All three variables point at session_, so a child shares no runtime, home or config folder
    // with this process or with another Till.
    Till(const QString& shopDir, bool hold, bool asNobody = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session_.path());
        env.insert(QStringLiteral("HOME"), session_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), session_.path());
        // Keeps a key set in this process's environment from reaching the child.
        env.remove(QStringLiteral("QUILLMERE_DB_KEY"));
        process_.setProcessEnvironment(env);
        if (asNobody) {
            // Lets the child, running under another id, still use its session folder.
            QFile::setPermissions(session_.path(), QFileDevice::Permissions(0x7777));
            // Runs in the child before the probe starts. Supplementary groups go first and the
            // group id before the user id, since a process that has given up root can no longer
            // change its group. Any failure exits with 3, so the probe never runs with root
            // rights.
            process_.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                    _exit(3);
            });
        }
        QStringList args{shopDir};
        if (hold)
            args << QStringLiteral("--hold");
        process_.start(QStringLiteral(QUILLMERE_STARTUP_PROBE), args);
    }
    // Kills and waits, so no child outlives its Till.
    ~Till() {
        process_.kill();
        process_.waitForFinished();
    }

    // The first line the till printed: a message's text, or "window".
    QString firstLine() {
        // Waits in 10-second slices until a whole line is ready or the child has ended; a child
        // that ended silently yields an empty string.
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(10000);
        // A '|' in the child's output becomes a line break, so multi-line message text compares as
        // written.
        return QString::fromUtf8(process_.readLine()).trimmed().replace('|', '\n');
    }
    void killHard() {
        process_.kill(); // SIGKILL: no clean-up runs
        process_.waitForFinished();
    }

private:
    QTemporaryDir session_;
    QProcess process_;
};
} // namespace

class TillLockTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    // The lock is the file's: another session's till on the same file is refused, a till on
    // another file is not.
    void oneTillPerFileAcrossSessions_data() {
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<QString>("secondSees");
        QTest::newRow("same file, other session") << true << kAlreadyRunning;
        QTest::newRow("other file, other session") << false << QStringLiteral("window");
    }
    // first holds the shop with --hold, so it is still running when second starts.
    void oneTillPerFileAcrossSessions() {
        QFETCH(bool, sameFile);
        QFETCH(QString, secondSees);
        TempShop shop;
        TempShop otherShop;
        Till first(shop.dir(), true);
        QCOMPARE(first.firstLine(), QStringLiteral("window"));
        Till second(sameFile ? shop.dir() : otherShop.dir(), false);
        QCOMPARE(second.firstLine(), secondSees);
    }

    void lockOfAKilledTillDoesNotBlock() {
        TempShop shop;
        {
            Till killed(shop.dir(), true);
            QCOMPARE(killed.firstLine(), QStringLiteral("window"));
            killed.killHard();
        }
        // The lock file is still there after the kill, yet the next till is not blocked by it.
        QVERIFY(QFile::exists(TillLock::lockPathFor(shop.databasePath())));
        Till next(shop.dir(), true);
        QCOMPARE(next.firstLine(), QStringLiteral("window"));
    }

    // A read-only shop is refused before it is opened, naming what cannot be written. Root
    // writes anything, so the till runs as another account there.
    void readOnlyShopIsRefused_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("named");
        // Octal modes: 0444 leaves the file read-only in a writable folder, 0555 leaves the folder
        // unwritable.
        QTest::newRow("read-only file") << 0777 << 0444 << "file";
        QTest::newRow("read-only folder") << 0555 << 0666 << "folder";
    }
    void readOnlyShopIsRefused() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(QString, named);
        TempShop shop;
        const QString path = shop.databasePath();
        const QByteArray before = digest(path);
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
        QCOMPARE(chmod(QFile::encodeName(shop.dir()).constData(), mode_t(folderMode)), 0);

        QString shown;
        {
            // Runs as another account only when the test runs as root.
            Till till(shop.dir(), false, geteuid() == 0);
            shown = till.firstLine();
        }
        // Restores the folder's mode so TempShop can remove it.
        chmod(QFile::encodeName(shop.dir()).constData(), 0700);
        const QString place = named == QLatin1String("file") ? path : shop.dir();
        QVERIFY2(shown.startsWith(QStringLiteral("Quillmere cannot write to the shop's ") + named),
                 qPrintable(shown));
        // The path must stand alone, set off by blank lines on both sides.
        QVERIFY2(shown.contains(QStringLiteral("\n\n") + QDir::toNativeSeparators(place) + "\n\n"),
                 qPrintable(shown));
        QCOMPARE(digest(path), before);
        // A refused till must not have created a lock file.
        QVERIFY(!QFile::exists(TillLock::lockPathFor(path)));
    }
};

QTEST_GUILESS_MAIN(TillLockTest)
#include "tst_tilllock.moc"

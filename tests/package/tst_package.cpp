// The Debian package as a café owner gets it: built from this tree, installed into this machine
// with dpkg, the installed till started for a user who never ran it, and removed again. A machine
// that has the package installed already is left alone.
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Paths fixed at build time: the build tree that makes the package, and the folder the installed
// programs land in.
const QString kBuildDir = QStringLiteral(QUILLMERE_BUILD_DIR);
const QString kBinDir = QStringLiteral(QUILLMERE_INSTALL_BINDIR);

// exitCode stays -1 when the program crashed or had to be killed.
struct Ran {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and returns its merged output; past the timeout it is killed, waited
// for, and a line saying so begins the output.
Ran run(const QString& program, const QStringList& arguments, int timeoutMs = 60000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ran.output = program + QStringLiteral(" did not finish in time\n");
    }
    ran.output += QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        ran.exitCode = process.exitCode();
    return ran;
}

// A file that cannot be opened gives an empty list, the same as an empty file; blank lines are
// skipped.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QStringList asRoot_;
    // Held for the whole run and given up when the test object is destroyed.
    std::unique_ptr<QLockFile> lock_;
    QString deb_;
    QStringList contents_;
    // Set as soon as an install has been tried, so cleanupTestCase purges even after an install
    // that failed partway.
    bool installed_ = false;

    // When running as root asRoot_ is empty and the command runs directly; otherwise it runs under
    // "sudo -n".
    Ran asRoot(const QStringList& command) {
        const QStringList whole = asRoot_ + command;
        return run(whole.first(), whole.mid(1));
    }

private slots:
    void initTestCase() {
        prepareTestProcess();
        if (::geteuid() != 0) {
            // "-n" makes sudo fail instead of asking for a password, so the test skips rather than
            // hangs.
            if (run(QStringLiteral("sudo"), {"-n", "true"}).exitCode != 0)
                QSKIP("installing a package needs root or password-less sudo");
            asRoot_ = {QStringLiteral("sudo"), QStringLiteral("-n")};
        }
        // One package test at a time on this machine, whichever tree it comes from.
        lock_ = std::make_unique<QLockFile>(
            QDir::temp().filePath(QStringLiteral("quillmere-package-test.lock")));
        lock_->setStaleLockTime(0);
        // lock() waits as long as another package test holds the file.
        QVERIFY(lock_->lock());
        const Ran status = run(QStringLiteral("dpkg-query"),
                               {"-W", "-f=${db:Status-Status}", QStringLiteral("quillmere")});
        // The skip comes before the build, so an installed copy is never overwritten or purged.
        if (status.output.trimmed() == QLatin1String("installed"))
            QSKIP("quillmere is installed on this machine already; the test leaves it alone");

        // Builds the package target, allowing four minutes.
        const Ran build = run(QStringLiteral(QUILLMERE_CMAKE),
                              {"--build", kBuildDir, "--target", "package"}, 240000);
        QVERIFY2(build.exitCode == 0, qPrintable(build.output));
        const QStringList debs =
            QDir(kBuildDir).entryList({QStringLiteral("quillmere_" QUILLMERE_VERSION "_*.deb")});
        // Exactly one package file of this version must be in the build tree; more would leave it
        // unclear which one is installed.
        QCOMPARE(debs.size(), 1);
        deb_ = QDir(kBuildDir).filePath(debs.first());
        const Ran listing = run(QStringLiteral("dpkg-deb"), {"--contents", deb_});
        QCOMPARE(listing.exitCode, 0);
        // Each listing line ends with a path such as "./usr/bin/quillmere"; the last
        // space-separated field with its leading dot removed gives "/usr/bin/quillmere".
        for (const QString& line : listing.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            contents_.append(line.section(QLatin1Char(' '), -1).remove(QRegularExpression("^\\.")));
    }

    void cleanupTestCase() {
        // Nothing was installed, so there is nothing to purge.
        if (!installed_)
            return;
        const Ran removal = asRoot({QStringLiteral("dpkg"), "--purge", "quillmere"});
        QVERIFY2(removal.exitCode == 0, qPrintable(removal.output));
        QVERIFY(!QFileInfo::exists(QDir(kBinDir).filePath(QStringLiteral("quillmere"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/applications/quillmere.desktop")));
    }

    void holdsTheProgramsTheMenuEntryAndTheHelp() {
        QStringList wanted{QStringLiteral("/usr/share/applications/quillmere.desktop"),
                           QStringLiteral("/usr/share/icons/hicolor/scalable/apps/quillmere.svg"),
                           QStringLiteral("/usr/share/quillmere/ComIcon.png"),
                           QStringLiteral("/usr/share/quillmere/Help.html"),
                           QStringLiteral("/usr/share/doc/quillmere/copyright"),
                           QStringLiteral("/usr/share/doc/quillmere/changelog.gz")};
        // A PNG icon for each of these sizes, e.g. "16" gives
        // /usr/share/icons/hicolor/16x16/apps/quillmere.png.
        for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
            wanted.append(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/quillmere.png")
                              .arg(QLatin1String(size)));
        for (const QString& path : wanted)
            QVERIFY2(contents_.contains(path), qPrintable(path));
        // The three programs and nothing else: no test or benchmark program is installed.
        QStringList programs = contents_.filter(QRegularExpression("^/usr/bin/."));
        programs.sort();
        QCOMPARE(programs, QStringList({"/usr/bin/quillmere", "/usr/bin/quillmere-migrate",
                                        "/usr/bin/quillmere-newdb"}));
    }

    void declaresTheLibrariesAndFontsItNeeds() {
        const Ran depends = run(QStringLiteral("dpkg-deb"), {"--field", deb_, "Depends"});
        QCOMPARE(depends.exitCode, 0);
        // Each name is searched for as text within the Depends field, so version constraints
        // around it do not matter.
        for (const char* package :
             {"libqt6widgets6", "libqt6printsupport6", "libsqlcipher0", "libsodium23", "libcurl4",
              "libpq5", "fonts-crosextra-carlito", "fonts-dejavu-core"})
            QVERIFY2(depends.output.contains(QLatin1String(package)),
                     qPrintable(QLatin1String(package) + QStringLiteral(" in ") + depends.output));
    }

    void lintianFindsNoErrors() {
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian is not installed");
        const Ran lintian = run(QStringLiteral("lintian"), {deb_}, 180000);
        const QStringList errors =
            lintian.output.split(QLatin1Char('\n')).filter(QRegularExpression("^E: "));
        QVERIFY2(errors.isEmpty(), qPrintable(lintian.output));
        // Lintian's exit code says whether it could check the package at all.
        QVERIFY2(lintian.exitCode == 0 || lintian.exitCode == 2, qPrintable(lintian.output));
        // Any remaining output is logged for the reader of the run.
        if (!lintian.output.trimmed().isEmpty())
            qInfo("%s", qPrintable(lintian.output));
    }

    void installedTillStartsANewUsersShopAtItsFirstRunWindow() {
        const Ran install = asRoot({QStringLiteral("dpkg"), "--install", deb_});
        // Set before the exit code is checked, so cleanupTestCase removes a half-installed package
        // too.
        installed_ = true;
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        QTemporaryDir user;
        const QDir home(user.path());
        // Fresh data, config and runtime folders under a temporary home make the till see a user
        // who never ran it.
        for (const char* folder : {"data", "config", "runtime"})
            QVERIFY(home.mkdir(QLatin1String(folder)));
        // The runtime folder is kept to its owner alone, as an XDG runtime folder must be.
        QVERIFY(QFile::setPermissions(home.filePath("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString windowLog = home.filePath(QStringLiteral("windows.log"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes any QUILLMERE_ settings inherited from this test's own environment, so only the
        // ones set below reach the till.
        for (const QString& name : environment.keys())
            if (name.startsWith(QLatin1String("QUILLMERE_")))
                environment.remove(name);
        environment.insert(QStringLiteral("HOME"), user.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The preloaded library named by the build is pointed at windowLog; the checks below
        // expect one line per shown window, object name and title split by a tab.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLMERE_WINDOW_LOG));
        environment.insert(QStringLiteral("QUILLMERE_WINDOW_LOG"), windowLog);

        QProcess till;
        till.setProcessEnvironment(environment);
        till.setProcessChannelMode(QProcess::MergedChannels);
        till.setWorkingDirectory(user.path());
        till.start(QDir(kBinDir).filePath(QStringLiteral("quillmere")));
        QVERIFY2(till.waitForStarted(), qPrintable(till.errorString()));
        // Waits up to 30 seconds for the first window line, or stops early if the till has already
        // exited.
        QTRY_VERIFY2_WITH_TIMEOUT(!linesOf(windowLog).isEmpty() ||
                                      till.state() == QProcess::NotRunning,
                                  "the installed till showed no window", 30000);
        // The first window settles; a message box after it would show up here too.
        QTest::qWait(500);
        // Exactly one window, the first-run window, and no message box or other window after it.
        QCOMPARE(linesOf(windowLog),
                 QStringList{QStringLiteral("frmFirst\tBrackwell Quillmere - Welcome")});
        QVERIFY2(till.state() == QProcess::Running, qPrintable(till.readAll()));

        const QString shopFolder = home.filePath(QStringLiteral("data/Quillmere"));
        // The shop folder is the owner's alone, and its ini file is readable and writable by the
        // owner only.
        QCOMPARE(permissionBits(shopFolder), 0700);
        QCOMPARE(permissionBits(QDir(shopFolder).filePath("Quillmere.ini")), 0600);
        {
            // The block closes the database before the till is stopped; it opens with the key
            // stored in the shop's ini file.
            Database db(QDir(shopFolder).filePath(QStringLiteral("Main_Data.mdb")),
                        AppConfig::load(shopFolder).databaseKey);
            const std::optional<SettingsRecord> settings = settings::load(db);
            QVERIFY(settings);
            // Firsttime is still "1", since the first-run window has not been completed.
            QCOMPARE(settings->Firsttime, QStringLiteral("1"));
        }
        // Nothing is written beside the installed program.
        QVERIFY(!QFileInfo::exists(QDir(kBinDir).filePath(QStringLiteral("Main_Data.mdb"))));
        QVERIFY(!QFileInfo::exists(QDir(kBinDir).filePath(QStringLiteral("Quillmere.ini"))));

        // Stops the till and allows it ten seconds to exit.
        till.terminate();
        QVERIFY(till.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"

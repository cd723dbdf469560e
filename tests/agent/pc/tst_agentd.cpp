// quillmere-agentd as a process against a scripted hub on 127.0.0.1: it starts locked, unlocks
// only on the hub's word, counts a prepaid usage down without the hub, keeps its epoch over a
// restart, runs the configured system commands, and keeps its lock window alive.
#include "ScriptedHub.h"
#include "XDisplay.h"
#include "agentd/AgentFiles.h"
#include "agentd/AgentService.h"
#include "agentd/LockLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <signal.h>
#include <unistd.h>

using namespace agent;
using namespace agent::protocol;
using lockline::LockScreen;

namespace {

// One minute in milliseconds, used for the values in Welcome.
constexpr qint64 kMinute = 60 * 1000;

// What the service shows its lock window, seen from a client of the lock channel.
class ScreenWatcher : public QObject {
public:
    // Keeps only the latest screen. Each full line is parsed by readScreen without its newline,
    // and an unreadable line leaves latest unchanged.
    explicit ScreenWatcher(const QString& path) {
        connect(&socket, &QLocalSocket::readyRead, this, [this] {
            while (socket.canReadLine())
                if (const auto screen = lockline::readScreen(socket.readLine().chopped(1)))
                    latest = *screen;
        });
        // The connection is made asynchronously, so callers must let the event loop run before
        // isConnected() can be true.
        socket.connectToServer(path);
    }
    bool isConnected() const { return socket.state() == QLocalSocket::ConnectedState; }
    void send(const lockline::FromLockWindow& line) { socket.write(lockline::write(line)); }
    // This stays empty until the service sends its first readable screen, and startAgent() waits
    // for that screen.
    std::optional<LockScreen> latest;

private:
    QLocalSocket socket;
};

} // namespace

// For each test, init() makes a fresh temporary root, identity and ScriptedHub. The test runs the
// AGENTD binary against them and follows its lock channel through a ScreenWatcher, and cleanup()
// removes everything again.
class TestAgentd : public QObject {
    Q_OBJECT
public:
    TestAgentd() {
        agentd.setProcessChannelMode(QProcess::MergedChannels);
        // The merged output is kept in agentLog because lockWindowPids() reads the service's log
        // lines from it.
        connect(&agentd, &QProcess::readyRead, this, [this] { agentLog += agentd.readAll(); });
    }

private slots:
    void init();
    void cleanup();

    void itUnlocksOnlyWhileTheHubSaysSo();
    void aPrepaidUsageRunsOutWithoutTheHub();
    void aRestartKeepsTheEpochAndStartsLocked();
    void systemCommandsRunAsConfigured();
    void anUnpairedPcStaysLocked();
    void aClockJumpChangesNothing();
    void aKilledLockWindowIsBackWithinASecond();
    void aFrozenLockWindowIsReplaced();
    void aLockWindowThatKeepsDyingEndsTheSession();

private:
    void writeConfig(const QString& extra = {});
    void pair();
    void startAgent(const QStringList& extraArguments = {});
    void stopAgent();
    bool watch();
    QString helloAndWelcome();
    QString recorded() const;
    QList<qint64> lockWindowPids() const;
    qint64 startWithLockWindow(const XDisplay& x);

    std::unique_ptr<QTemporaryDir> root;
    std::optional<net::Identity> identity;
    std::unique_ptr<ScriptedHub> hub;
    QProcess agentd;
    QByteArray agentLog;
    std::unique_ptr<ScreenWatcher> watcher;
};

// root/state gets the PC's identity, and the hub admits only its fingerprint. record.sh appends
// its arguments as one line to root/recorded, which recorded() reads.
void TestAgentd::init() {
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    QString error;
    identity = net::Identity::loadOrCreate(root->filePath("state"), "pc", &error);
    QVERIFY2(identity, qPrintable(error));
    hub = std::make_unique<ScriptedHub>(identity->fingerprint());
    QFile recorder(root->filePath("record.sh"));
    QVERIFY(recorder.open(QIODevice::WriteOnly));
    // The script finds the recorded file through its own path, so it works from any working
    // directory.
    recorder.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/recorded\"\n");
    recorder.close();
    // The configured commands run record.sh directly, so it must be executable.
    QVERIFY(recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeConfig();
    agentLog.clear();
}

void TestAgentd::cleanup() {
    watcher.reset();
    stopAgent();
    // aClockJumpChangesNothing sets a faked-clock environment on agentd, so it is reset here
    // before the next test.
    agentd.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    hub.reset();
    root.reset();
}

void TestAgentd::writeConfig(const QString& extra) {
    QFile config(root->filePath("agent.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    const QString record = root->filePath("record.sh");
    // Each command calls record.sh with a fixed word, and logoff and end-session also pass %u, so
    // with User=nobody a line reads "logoff nobody". extra goes into the Session section, for
    // example a Display= line.
    config.write(QStringLiteral("[Session]\nUser=nobody\n%1\n[Commands]\n"
                                "Logoff=%2 logoff %u\nShutdown=%2 shutdown\nReboot=%2 reboot\n"
                                "EndSession=%2 end-session %u\n")
                     .arg(extra, record)
                     .toUtf8());
}

// Saves the hub's URL and fingerprint in the state folder, so the agent dials the scripted hub
// when it starts.
void TestAgentd::pair() {
    QString error;
    QVERIFY2(
        saveHubPin(root->filePath("state"), {hub->url(), hub->identity().fingerprint()}, &error),
        qPrintable(error));
}

void TestAgentd::startAgent(const QStringList& extraArguments) {
    // With no extra arguments the service gets --no-lockui, and the watcher then stands in as the
    // only client of the lock socket.
    agentd.start(AGENTD,
                 QStringList{"--state", root->filePath("state"), "--config",
                             root->filePath("agent.conf"), "--socket",
                             root->filePath("run/lockui.sock")} +
                     (extraArguments.isEmpty() ? QStringList{"--no-lockui"} : extraArguments));
    QVERIFY(agentd.waitForStarted(5000));
    // The socket may not exist yet right after the start, so watch() is retried until a connection
    // holds, and then the first screen is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(watch(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->latest.has_value(), 2000);
}

bool TestAgentd::watch() {
    // A live connection is kept so that latest is not lost. Otherwise a new watcher replaces the
    // old one and gets 50 ms of event loop to connect.
    if (watcher && watcher->isConnected())
        return true;
    watcher = std::make_unique<ScreenWatcher>(root->filePath("run/lockui.sock"));
    QTest::qWait(50);
    return watcher->isConnected();
}

void TestAgentd::stopAgent() {
    if (agentd.state() == QProcess::NotRunning)
        return;
    agentd.terminate();
    if (!agentd.waitForFinished(3000)) {
        agentd.kill();
        agentd.waitForFinished(2000);
    }
}

// The agent says hello; the hub welcomes it with a minute's grace. The hello's id.
QString TestAgentd::helloAndWelcome() {
    // Waits up to 10 s for the agent to dial, be admitted and send its Hello; an empty id tells
    // the caller the Hello never came.
    if (!QTest::qWaitFor([this] { return hub->find<Hello>() != nullptr; }, 10000))
        return {};
    hub->send(Welcome{kMinute, {10 * kMinute, 5 * kMinute, kMinute}});
    // This is the id of the first message heard, which is the Hello because the hub is fresh in
    // each test.
    return hub->received().first().id;
}

QString TestAgentd::recorded() const {
    QFile file(root->filePath("recorded"));
    // A missing file means no command has run, and it reads as empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestAgentd::itUnlocksOnlyWhileTheHubSaysSo() {
    QString error;
    // Epoch 41 is stored on disk and must come back in the Hello, which shows the service reads it
    // at start.
    QVERIFY(saveEpoch(root->filePath("state"), 41, &error));
    pair();
    startAgent();
    QVERIFY(watcher->latest->screen.locked);
    QVERIFY(!helloAndWelcome().isEmpty());
    const Hello hello = *hub->find<Hello>();
    QCOMPARE(hello.epoch, 41);
    QCOMPARE(hello.state, AgentState::LockedIdle);
    QCOMPARE(hello.usageId, 0);

    QElapsedTimer started;
    started.start();
    // Epoch 42 is accepted. The last field, 5000, must show as elapsed time of at least 5000 ms,
    // counting up.
    const QString start = hub->send(StartUsage{7, 42, UsageMode::Open, 0, 5000});
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->latest->screen.locked, 1000);
    QVERIFY2(started.elapsed() < 1000, "unlocked too slowly");
    QCOMPARE(watcher->latest->screen.shown, TimeShown::Elapsed);
    QVERIFY(watcher->latest->screen.ms >= 5000);
    QTRY_COMPARE_WITH_TIMEOUT(hub->answerTo(start), QString("ack"), 2000);
    // Accepting the command also stores its epoch, 42.
    QCOMPARE(loadEpoch(root->filePath("state")), 42);

    // The cashier's message reaches the customer, who may dismiss it; a call reaches the desk.
    hub->send(TextMessage{43, "Coffee is ready"});
    QTRY_VERIFY_WITH_TIMEOUT(watcher->latest->messages.size() == 1, 2000);
    QCOMPARE(watcher->latest->messages.first().text, QString("Coffee is ready"));
    watcher->send(lockline::Dismiss{watcher->latest->messages.first().id});
    QTRY_VERIFY_WITH_TIMEOUT(watcher->latest->messages.isEmpty(), 2000);
    // Two help presses come back to back; only the first may reach the hub, as the count at the
    // end checks.
    watcher->send(lockline::Help{"Headset broken"});
    watcher->send(lockline::Help{"Again and again"});
    QTRY_VERIFY_WITH_TIMEOUT(hub->find<HelpRequest>() != nullptr, 2000);
    QCOMPARE(hub->find<HelpRequest>()->text, QString("Headset broken"));

    // A command from the past changes nothing; checkout locks.
    const QString stale = hub->send(EndUsage{7, 40, "checkout"});
    // Epoch 40 is below the stored 42, so the nack reason is "stale_epoch" and the screen stays
    // unlocked. Epoch 44 then ends the usage and is stored.
    QTRY_COMPARE_WITH_TIMEOUT(hub->answerTo(stale), QString("stale_epoch"), 2000);
    QVERIFY(!watcher->latest->screen.locked);
    hub->send(EndUsage{7, 44, "checkout"});
    QTRY_VERIFY_WITH_TIMEOUT(watcher->latest->screen.locked, 1000);
    QCOMPARE(loadEpoch(root->filePath("state")), 44);
    const qsizetype helps =
        std::count_if(hub->received().begin(), hub->received().end(),
                      [](const Message& m) { return std::holds_alternative<HelpRequest>(m.body); });
    QCOMPARE(helps, 1); // the second press came too soon after the first
}

void TestAgentd::aPrepaidUsageRunsOutWithoutTheHub() {
    pair();
    startAgent();
    QVERIFY(!helloAndWelcome().isEmpty());
    hub->send(StartUsage{8, 1, UsageMode::Prepaid, 3000, 0});
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->latest->screen.locked, 1000);
    QCOMPARE(watcher->latest->screen.shown, TimeShown::Remaining);

    // Refusing admission keeps the agent from linking again, so the next steps run with the hub
    // out of reach.
    hub->setAdmitting(false);
    hub->dropLink();
    QTRY_VERIFY_WITH_TIMEOUT(!hub->isLinked(), 2000);
    QVERIFY(!watcher->latest->screen.locked);                // a prepaid usage runs on
    // A refused dial shows that the agent noticed the drop and is retrying.
    QTRY_VERIFY_WITH_TIMEOUT(hub->dialsRefused() > 0, 3000); // the agent knows the link is gone
    watcher->send(lockline::Help{"No network"});
    // The 3000 ms prepaid budget runs out on the agent's own timer while the link is down.
    QTRY_VERIFY_WITH_TIMEOUT(watcher->latest->screen.locked, 4000);
    QCOMPARE(watcher->latest->screen.notice, QString("Your time is up."));

    // The customer's call waited for the link and reaches the desk once it is back.
    QVERIFY(!hub->find<HelpRequest>());
    // Once dials are admitted again, the waiting help request must arrive, and 20 s leaves room
    // for the reconnect back-off.
    hub->setAdmitting(true);
    QTRY_VERIFY_WITH_TIMEOUT(hub->find<HelpRequest>(), 20000);
    QCOMPARE(hub->find<HelpRequest>()->text, QString("No network"));
}

void TestAgentd::aRestartKeepsTheEpochAndStartsLocked() {
    pair();
    startAgent();
    QVERIFY(!helloAndWelcome().isEmpty());
    hub->send(StartUsage{9, 50, UsageMode::Open, 0, 0});
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->latest->screen.locked, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(loadEpoch(root->filePath("state")), 50, 1000);

    ::kill(pid_t(agentd.processId()), SIGKILL); // a crash or a power cut
    // SIGKILL gives the service no chance to clean up, so only what it had already written to disk
    // survives.
    QVERIFY(agentd.waitForFinished(3000));
    watcher.reset();
    // Messages and links from before the restart are set aside, so find<Hello>(before) sees only
    // the new Hello.
    const qsizetype before = hub->received().size();
    const int linksBefore = hub->linksOpened();
    startAgent();
    QVERIFY(watcher->latest->screen.locked);
    QTRY_VERIFY_WITH_TIMEOUT(hub->linksOpened() > linksBefore && hub->find<Hello>(before), 10000);
    QCOMPARE(hub->find<Hello>(before)->epoch, 50);
    QCOMPARE(hub->find<Hello>(before)->state, AgentState::LockedIdle);
    hub->send(Welcome{kMinute, {kMinute}});
    // After the restart, epoch 50 equals the stored epoch and is refused as stale, so the screen
    // stays locked; 51 then unlocks it.
    const QString replayed = hub->send(StartUsage{9, 50, UsageMode::Open, 0, 0});
    QTRY_COMPARE_WITH_TIMEOUT(hub->answerTo(replayed), QString("stale_epoch"), 2000);
    QVERIFY(watcher->latest->screen.locked);
    hub->send(StartUsage{9, 51, UsageMode::Open, 0, 60000});
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->latest->screen.locked, 1000);
}

void TestAgentd::systemCommandsRunAsConfigured() {
    pair();
    startAgent();
    QVERIFY(!helloAndWelcome().isEmpty());
    // Each command runs record.sh, so recorded() grows by one line per command in the order they
    // were sent.
    hub->send(Logoff{1});
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), QString("logoff nobody\n"), 3000);
    hub->send(Reboot{2});
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), QString("logoff nobody\nreboot\n"), 3000);
    hub->send(Shutdown{3});
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), QString("logoff nobody\nreboot\nshutdown\n"), 3000);
}

// No pin is saved, so the agent must not dial: no link opens within a second, and the screen stays
// locked with the not-paired notice.
void TestAgentd::anUnpairedPcStaysLocked() {
    startAgent();
    QVERIFY(watcher->latest->screen.locked);
    QCOMPARE(watcher->latest->screen.notice, AgentService::notPairedNotice());
    QTest::qWait(1000);
    QCOMPARE(hub->linksOpened(), 0);
    QVERIFY(watcher->latest->screen.locked);

    // The status command is given the same state folder and socket and must report both the
    // missing pin and the service's locked screen.
    QProcess status;
    status.start(AGENT_CLI, {"status", "--state", root->filePath("state"), "--socket",
                             root->filePath("run/lockui.sock")});
    QVERIFY(status.waitForFinished(10000));
    const QByteArray said = status.readAll();
    QVERIFY2(said.contains("Hub: This PC is not paired with a hub.\n"), said.constData());
    QVERIFY2(said.contains("Service: locked: " + AgentService::notPairedNotice().toUtf8()),
             said.constData());
    QCOMPARE(status.exitCode(), 0);
}

// The PC's date set two hours ahead, then three back, in the middle of a prepaid usage.
void TestAgentd::aClockJumpChangesNothing() {
    // The library is looked for only at this path, and the test is skipped if it is not there.
    const QString library = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (!QFile::exists(library))
        QSKIP("libfaketime (package faketime) is needed to move the PC's clock");
    QFile offset(root->filePath("clock"));
    QVERIFY(offset.open(QIODevice::WriteOnly));
    offset.write("+0\n");
    offset.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", library);
    environment.insert("FAKETIME_TIMESTAMP_FILE", offset.fileName());
    // With the cache off, the offset file is read again on each clock call, while the monotonic
    // clock stays real, so only wall time jumps.
    environment.insert("FAKETIME_NO_CACHE", "1");
    environment.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    agentd.setProcessEnvironment(environment);
    const auto setClock = [&](const QByteArray& shift) {
        QFile file(offset.fileName());
        return file.open(QIODevice::WriteOnly) && file.write(shift + "\n") > 0;
    };

    pair();
    startAgent();
    QVERIFY(!helloAndWelcome().isEmpty());
    QElapsedTimer started;
    started.start();
    hub->send(StartUsage{10, 1, UsageMode::Prepaid, 4000, 0});
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->latest->screen.locked, 1000);
    // The clock jumps +2 h and then -3 h, yet the usage must still end about 4000 ms after it
    // began, between 3500 and 5000 ms.
    QVERIFY(setClock("+2h"));
    QTest::qWait(800);
    QVERIFY(!watcher->latest->screen.locked);
    QVERIFY(setClock("-3h"));
    QTest::qWait(800);
    QVERIFY(!watcher->latest->screen.locked);
    // About 1.6 s of the 4000 ms have passed, so the remaining time must lie between 1000 and
    // 3500.
    QVERIFY(watcher->latest->screen.ms > 1000 && watcher->latest->screen.ms < 3500);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->latest->screen.locked, 4000);
    QVERIFY2(started.elapsed() > 3500 && started.elapsed() < 5000,
             qPrintable(QString::number(started.elapsed()) + " ms"));
    // The clock jumps must not break the link either.
    QVERIFY(hub->isLinked());
}

QList<qint64> TestAgentd::lockWindowPids() const {
    // Each lock window start is logged with its pid, so the list grows by one per window, in log
    // order.
    static const QRegularExpression connected(R"(lock window connected, pid (\d+))");
    QList<qint64> pids;
    for (auto match = connected.globalMatch(QString::fromUtf8(agentLog)); match.hasNext();)
        pids.append(match.next().captured(1).toLongLong());
    return pids;
}

// The service with its lock window as the session's user (nobody) on a private display; the
// window's pid.
qint64 TestAgentd::startWithLockWindow(const XDisplay& x) {
    // Display= goes into the Session section. root is then opened to others for read and search
    // only, while write stays owner-only.
    writeConfig("Display=" + x.display());
    // The session's user must reach the socket, as under /run.
    if (!QFile::setPermissions(root->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther))
        return 0;
    // --lockui with LOCKUI takes the place of --no-lockui, so the real window is launched. 0 is
    // returned on any failure, and the caller rejects it.
    startAgent({"--lockui", LOCKUI});
    if (!QTest::qWaitFor([this] { return lockWindowPids().size() == 1; }, 10000))
        return 0;
    return lockWindowPids().first();
}

void TestAgentd::aKilledLockWindowIsBackWithinASecond() {
    if (::geteuid() != 0)
        QSKIP("starting the lock window as another user needs root");
    if (!haveTools({"Xvfb", "xdotool"}))
        QSKIP("Xvfb and xdotool are needed to run the lock window");
    XDisplay x;
    QVERIFY(x.isRunning());
    const qint64 first = startWithLockWindow(x);
    QVERIFY(first > 0);
    QFile status(QStringLiteral("/proc/%1/status").arg(first));
    QVERIFY(status.open(QIODevice::ReadOnly));
    // All four Uid fields (real, effective, saved, filesystem) must hold the listed value, so none
    // of them stayed root.
    QVERIFY2(status.readAll().contains("\nUid:\t65534\t65534\t65534\t65534\n"),
             "the lock window must run as the session's user");
    const QStringList lockShown{"search", "--onlyvisible", "--name", "Quillmere lock"};
    // xdotool search exits 0 only when a visible window with that name exists, so run() gives a
    // value once the lock is shown.
    QTRY_VERIFY_WITH_TIMEOUT(x.run("xdotool", lockShown), 5000);

    QElapsedTimer killed;
    ::kill(pid_t(first), SIGKILL);
    killed.start();
    // A second "connected" line means a new window replaced the killed one. It must come within
    // 1000 ms and have a different pid.
    QTRY_COMPARE_WITH_TIMEOUT(lockWindowPids().size(), 2, 3000);
    QVERIFY2(killed.elapsed() < 1000, qPrintable(QString::number(killed.elapsed()) + " ms"));
    QVERIFY(lockWindowPids().last() != first);
    QTRY_VERIFY_WITH_TIMEOUT(x.run("xdotool", lockShown), 1000);
    // No end-session line was recorded: a single restart does not count as a window that keeps
    // dying.
    QCOMPARE(recorded(), QString()); // one restart ends no session
}

// A customer who stops the window (kill -STOP) leaves it mapped but dead; it is replaced.
void TestAgentd::aFrozenLockWindowIsReplaced() {
    if (::geteuid() != 0)
        QSKIP("starting the lock window as another user needs root");
    if (!haveTools({"Xvfb"}))
        QSKIP("Xvfb is needed to run the lock window");
    XDisplay x;
    QVERIFY(x.isRunning());
    const qint64 first = startWithLockWindow(x);
    QVERIFY(first > 0);
    ::kill(pid_t(first), SIGSTOP);
    // A stopped window sends nothing. After kSilentForMs of silence the service must start a new
    // window, and the old pid must be gone from /proc, so it was killed and reaped.
    QTRY_COMPARE_WITH_TIMEOUT(lockWindowPids().size(), 2, LockUiKeeper::kSilentForMs + 2000);
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(first)));
}

void TestAgentd::aLockWindowThatKeepsDyingEndsTheSession() {
    // /bin/false exits at once each time, so restarts keep failing until the service ends the
    // session. This records one end-session line for User=nobody.
    startAgent({"--lockui", "/bin/false"});
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), QString("end-session nobody\n"), 3000);
    // The next window gets a fresh count after the session ended.
    QTest::qWait(1000);
    // A further second must add no second end-session line.
    QCOMPARE(recorded(), QString("end-session nobody\n"));
}

QTEST_GUILESS_MAIN(TestAgentd)
#include "tst_agentd.moc"

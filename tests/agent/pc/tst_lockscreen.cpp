// The lock window on a real X server: while locked, a customer's window under it gets no key or
// click, whatever is pressed; unlocked, the customer's keys and clicks reach it again; a lock
// window that loses its service, or finds a service that is not root, stays locked.
#include "XDisplay.h"
#include "agentd/LockServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using agent::Screen;
using agent::TimeShown;
using lockline::LockScreen;

namespace {

// Window titles matched exactly by the xdotool search and by the list from windowsTopFirst.
const QString kLockTitle = "Quillmere lock";
const QString kTimerTitle = "Quillmere time";
const QString kProbeTitle = "quillmere input probe";

// The default LockScreen is locked.
const LockScreen kLocked{};
const LockScreen kOpen{Screen{false, TimeShown::Elapsed, 754000, {}}, {}};

} // namespace

class TestLockScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aLockedScreenLetsNoKeyOrClickThrough();
    void aLockWindowWithoutItsServiceLocks();
    void aServiceThatIsNotRootIsNotBelieved();

private:
    void startClient(QProcess& process, const QString& program, const QStringList& arguments,
                     const QString& trustedUid = {});
    bool isVisible(const QString& title) const;
    bool lockIsAboveProbe() const;
    QByteArray probeInput();
    bool sendEverything();

    // The X server is started once for all tests; the folder, server and clients are made again
    // for each test, and probeSeen gathers everything the probe has printed.
    std::unique_ptr<XDisplay> x;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<LockServer> server;
    QProcess probe;
    QProcess lockui;
    QByteArray probeSeen;
};

void TestLockScreen::initTestCase() {
    if (!haveTools({"Xvfb", "xdotool", "xwininfo"}))
        QSKIP("Xvfb, xdotool and xwininfo (x11-utils) are needed to try the lock");
    x = std::make_unique<XDisplay>();
    QVERIFY2(x->isRunning(), "no free display from :75 to :84");
}

void TestLockScreen::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // The server allows this process's effective uid, so the lock window started by the test is
    // accepted.
    server = std::make_unique<LockServer>(folder->filePath("run/lockui.sock"),
                                          QList<uid_t>{::geteuid()});
    QString error;
    QVERIFY2(server->listen(&error), qPrintable(error));
    probeSeen.clear();
    startClient(probe, INPUT_PROBE, {});
    // The probe prints "ready" once it is up; input is only sent after that.
    QTRY_VERIFY_WITH_TIMEOUT(probeInput().contains("ready"), 5000);
}

void TestLockScreen::cleanup() {
    // Both clients are killed before the server, and the server is released before the folder that
    // holds its socket.
    for (QProcess* process : {&lockui, &probe}) {
        process->kill();
        process->waitForFinished(2000);
    }
    server.reset();
    folder.reset();
}

void TestLockScreen::startClient(QProcess& process, const QString& program,
                                 const QStringList& arguments, const QString& trustedUid) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", x->display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Set only when a test wants the lock window to trust a uid other than its default.
    if (!trustedUid.isEmpty())
        environment.insert("QUILLMERE_LOCKUI_TEST_PEER_UID", trustedUid);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardOutput);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted(5000));
}

bool TestLockScreen::isVisible(const QString& title) const {
    // xdotool search fails when it finds nothing.
    return x->run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).has_value();
}

bool TestLockScreen::lockIsAboveProbe() const {
    const QStringList windows = x->windowsTopFirst();
    // Since the list is top first, a smaller index means higher in the stack.
    return isVisible(kLockTitle) && windows.contains(kProbeTitle) &&
           windows.indexOf(kLockTitle) < windows.indexOf(kProbeTitle);
}

QByteArray TestLockScreen::probeInput() {
    // readAllStandardOutput consumes what it returns, so output is kept here; contains checks and
    // the mid(before) offsets need the whole history.
    probeSeen += probe.readAllStandardOutput();
    return probeSeen;
}

// Every escape a customer would try, aimed at the probe under the pointer.
bool TestLockScreen::sendEverything() {
    return x
        ->run("xdotool", {"mousemove", "200", "150", "click", "1", "click", "3", "click", "4",
                          "key", "alt+Tab", "super", "ctrl+alt+F2", "alt+F4", "ctrl+alt+BackSpace",
                          "Escape", "type", "hello"})
        .has_value();
}

void TestLockScreen::aLockedScreenLetsNoKeyOrClickThrough() {
    QSignalSpy connected(server.get(), &LockServer::peerConnected);
    startClient(lockui, LOCKUI, {"--socket", folder->filePath("run/lockui.sock")});
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(lockIsAboveProbe(), 3000);

    // Only output that arrives after the send counts, and 700 ms are allowed for anything to
    // arrive.
    const qsizetype before = probeInput().size();
    QVERIFY(sendEverything());
    QTest::qWait(700);
    QCOMPARE(probeInput().mid(before), QByteArray());

    // Unlocked: the lock goes, the time window shows, and the customer's input arrives.
    server->publish(kOpen);
    QTRY_VERIFY_WITH_TIMEOUT(!isVisible(kLockTitle), 1000);
    QVERIFY(isVisible(kTimerTitle));
    QVERIFY(x->run("xdotool", {"mousemove", "200", "150", "click", "1"}));
    // The probe prints a line for each button or key it receives; both must appear once unlocked.
    QTRY_VERIFY_WITH_TIMEOUT(probeInput().contains("button 1"), 3000);
    QVERIFY(x->run("xdotool", {"key", "a"}));
    QTRY_VERIFY_WITH_TIMEOUT(probeInput().contains("key 65"), 3000);

    // Locked again: nothing gets through any more.
    server->publish(kLocked);
    QTRY_VERIFY_WITH_TIMEOUT(lockIsAboveProbe(), 1000);
    QVERIFY(!isVisible(kTimerTitle));
    const qsizetype relocked = probeInput().size();
    QVERIFY(sendEverything());
    QTest::qWait(700);
    QCOMPARE(probeInput().mid(relocked), QByteArray());
}

void TestLockScreen::aLockWindowWithoutItsServiceLocks() {
    QSignalSpy connected(server.get(), &LockServer::peerConnected);
    startClient(lockui, LOCKUI, {"--socket", folder->filePath("run/lockui.sock")});
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 5000);
    server->publish(kOpen);
    QTRY_VERIFY_WITH_TIMEOUT(isVisible(kTimerTitle), 2000);

    // Destroying the server closes the connection, and the lock window must lock on its own within
    // a second.
    server.reset(); // the service stopped or crashed
    QTRY_VERIFY_WITH_TIMEOUT(lockIsAboveProbe(), 1000);
    const qsizetype before = probeInput().size();
    QVERIFY(sendEverything());
    QTest::qWait(700);
    QCOMPARE(probeInput().mid(before), QByteArray());
}

void TestLockScreen::aServiceThatIsNotRootIsNotBelieved() {
    QSignalSpy connected(server.get(), &LockServer::peerConnected);
    QSignalSpy gone(server.get(), &LockServer::peerGone);
    server->publish(kOpen);
    // The lock window trusts only uid 65534 here, and this test's service runs as another.
    startClient(lockui, LOCKUI, {"--socket", folder->filePath("run/lockui.sock")},
                QString::number(::geteuid() == 65534 ? 65533 : 65534));
    // The lock window connects and then drops the service, so the server sees both a connect and a
    // departure.
    QTRY_VERIFY_WITH_TIMEOUT(connected.size() >= 1 && gone.size() >= 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(lockIsAboveProbe(), 3000);
    // Waits a second, so a late switch to the timer window would be seen.
    QTest::qWait(1000);
    QVERIFY(isVisible(kLockTitle));
    QVERIFY(!isVisible(kTimerTitle));
}

QTEST_GUILESS_MAIN(TestLockScreen)
#include "tst_lockscreen.moc"

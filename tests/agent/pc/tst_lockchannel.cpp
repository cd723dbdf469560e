// The lock channel: its lines read back exactly or not at all, and the service keeps only
// connections the kernel says come from root or the session's user.
#include "agentd/LockLine.h"
#include "agentd/LockServer.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace lockline;
using agent::Screen;
using agent::TimeShown;

// Registering both types as metatypes lets them serve as QTest data columns, be fetched with
// QFETCH and be compared inside std::optional.
Q_DECLARE_METATYPE(lockline::LockScreen)
Q_DECLARE_METATYPE(lockline::FromLockWindow)

namespace {

// The uid the service must refuse by default; otherUsersAreDropped later adds it to the allowed
// list, so the same peer is then served.
constexpr uid_t kOtherUid = 65534;

// The test's peer program as another user: what it printed by the time the service closed the
// connection or sent a first line, else after 5 s.
QString peerOutputAs(uid_t uid, const QString& socketPath) {
    QProcess peer;
    // setpriv sets the real and effective uid and gid to the same number and clears supplementary
    // groups, so the kernel's peer credentials name only that uid.
    peer.start("setpriv",
               {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                "--clear-groups", QStringLiteral(LOCK_PEER), socketPath});
    // A failed start returns text that is neither "closed\n" nor the expected JSON, so the
    // caller's check fails and shows it.
    if (!peer.waitForStarted(5000))
        return "not started";
    QByteArray output;
    // The service runs on this thread: wait with the event loop turning.
    for (int waited = 0; waited < 5000 && !output.contains('\n'); waited += 20) {
        QTest::qWait(20);
        output += peer.readAllStandardOutput();
    }
    // The peer may still be waiting on an open connection, so it is killed, and anything it
    // printed after the last poll is appended.
    peer.kill();
    peer.waitForFinished(1000);
    return QString::fromUtf8(output + peer.readAllStandardOutput());
}

} // namespace

class TestLockChannel : public QObject {
    Q_OBJECT
private slots:
    void screensReadBackExactly_data();
    void screensReadBackExactly();
    void malformedLinesAreRefused_data();
    void malformedLinesAreRefused();
    void answersReadBackExactly_data();
    void answersReadBackExactly();
    void anOverlongLineIsRefused();
    void connectionsAreCapped();

    void theSessionUserGetsTheScreenAndIsHeard();
    void otherUsersAreDropped();
    void aFolderOthersCanWriteIsRefused();
};

// The rows cover the default screen, a notice, both kinds of time shown, and a message whose text
// holds non-ASCII characters, quotes and a newline that the writer must escape to keep the line
// single.
void TestLockChannel::screensReadBackExactly_data() {
    QTest::addColumn<LockScreen>("screen");
    QTest::newRow("locked, idle") << LockScreen{};
    QTest::newRow("locked with a notice")
        << LockScreen{Screen{true, TimeShown::None, 0, "Your time is up."}, {}};
    QTest::newRow("open usage with messages")
        << LockScreen{Screen{false, TimeShown::Elapsed, 754000, {}},
                      {{1, "Coffee is ready"}, {2, "Ünïcode \"quoted\"\nline"}}};
    QTest::newRow("prepaid usage warned")
        << LockScreen{Screen{false, TimeShown::Remaining, 299999, "5 minutes left."}, {}};
}

void TestLockChannel::screensReadBackExactly() {
    QFETCH(LockScreen, screen);
    // The written line must end in exactly one newline; chopped(1) drops it before reading, and
    // comparing optionals requires both a successful parse and equal values.
    const QByteArray line = write(screen);
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    QCOMPARE(readScreen(line.chopped(1)), std::optional<LockScreen>(screen));
}

void TestLockChannel::malformedLinesAreRefused_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("not json") << QByteArray("locked");
    QTest::newRow("array") << QByteArray("[]");
    // Each row breaks one rule: a missing or mistyped field, an unknown time kind, a negative or
    // fractional ms, or a message with no text.
    QTest::newRow("locked missing")
        << QByteArray(R"({"shown":"none","ms":0,"notice":"","messages":[]})");
    QTest::newRow("locked as text")
        << QByteArray(R"({"locked":"no","shown":"none","ms":0,"notice":"","messages":[]})");
    QTest::newRow("unknown time") << QByteArray(
        R"({"locked":false,"shown":"left","ms":0,"notice":"","messages":[]})");
    QTest::newRow("negative time")
        << QByteArray(R"({"locked":false,"shown":"elapsed","ms":-1,"notice":"","messages":[]})");
    QTest::newRow("fractional time")
        << QByteArray(R"({"locked":false,"shown":"elapsed","ms":1.5,"notice":"","messages":[]})");
    QTest::newRow("message without text")
        << QByteArray(R"({"locked":true,"shown":"none","ms":0,"notice":"","messages":[{"id":1}]})");
    // Six messages are refused, while the row with two messages in screensReadBackExactly reads
    // back.
    QTest::newRow("too many messages")
        << QByteArray(R"({"locked":true,"shown":"none","ms":0,"notice":"","messages":[)"
                      R"({"id":1,"text":""},{"id":2,"text":""},{"id":3,"text":""},)"
                      R"({"id":4,"text":""},{"id":5,"text":""},{"id":6,"text":""}]})");
}

void TestLockChannel::malformedLinesAreRefused() {
    QFETCH(QByteArray, line);
    QVERIFY(!readScreen(line));
}

void TestLockChannel::answersReadBackExactly_data() {
    QTest::addColumn<FromLockWindow>("answer");
    QTest::newRow("alive") << FromLockWindow(Alive{});
    QTest::newRow("help, no text") << FromLockWindow(Help{});
    QTest::newRow("help with text") << FromLockWindow(Help{"Printer jammed"});
    QTest::newRow("dismiss") << FromLockWindow(Dismiss{42});
}

void TestLockChannel::answersReadBackExactly() {
    QFETCH(FromLockWindow, answer);
    // Each kind survives a round trip; the following checks refuse an unknown type, a negative id,
    // and Help text one character over kMaxTextChars, even when write itself produced that line.
    QCOMPARE(readFromLockWindow(write(answer).chopped(1)), std::optional(answer));
    QVERIFY(!readFromLockWindow(R"({"type":"unlock"})"));
    QVERIFY(!readFromLockWindow(R"({"type":"dismiss","id":-3})"));
    QVERIFY(!readFromLockWindow(
        write(Help{QString(agent::protocol::kMaxTextChars + 1, 'x')}).chopped(1)));
}

void TestLockChannel::anOverlongLineIsRefused() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Only this process's effective uid is allowed, so the in-process client is accepted; listen
    // creates the missing "run" folder.
    LockServer server(folder.filePath("run/lock.sock"), {::geteuid()});
    QString error;
    QVERIFY2(server.listen(&error), qPrintable(error));
    QSignalSpy gone(&server, &LockServer::peerGone);
    QLocalSocket client;
    client.connectToServer(folder.filePath("run/lock.sock"));
    QVERIFY(client.waitForConnected(2000));
    // kMaxLineBytes + 10 bytes without a newline: the server must drop the peer once its buffer
    // passes the limit, without waiting for a line end.
    client.write(QByteArray(kMaxLineBytes + 10, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, 5000);
}

void TestLockChannel::connectionsAreCapped() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    LockServer server(folder.filePath("run/lock.sock"), {::geteuid()});
    QString error;
    QVERIFY2(server.listen(&error), qPrintable(error));
    QSignalSpy connected(&server, &LockServer::peerConnected);
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    // Opens kMaxPeers + 1 clients; the 10 ms wait lets the server accept each one in turn, so the
    // last client is the one over the cap.
    for (int i = 0; i <= LockServer::kMaxPeers; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(folder.filePath("run/lock.sock"));
        QVERIFY(clients.back()->waitForConnected(2000));
        QTest::qWait(10);
    }
    // Exactly kMaxPeers connections are announced, the extra one is closed, and the first one
    // stays open.
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), LockServer::kMaxPeers, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(clients.back()->state(), QLocalSocket::UnconnectedState, 2000);
    QCOMPARE(clients.front()->state(), QLocalSocket::ConnectedState);
    // A place that frees up is taken again.
    QSignalSpy gone(&server, &LockServer::peerGone);
    // Aborting the first client frees a place; after peerGone, a new client must be announced,
    // bringing the count to kMaxPeers + 1.
    clients.front()->abort();
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, 2000);
    QLocalSocket again;
    again.connectToServer(folder.filePath("run/lock.sock"));
    QVERIFY(again.waitForConnected(2000));
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), LockServer::kMaxPeers + 1, 2000);
}

void TestLockChannel::theSessionUserGetsTheScreenAndIsHeard() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("run/lock.sock");
    LockServer server(path, {::geteuid()});
    QString error;
    QVERIFY2(server.listen(&error), qPrintable(error));
    struct stat folderInfo {};
    // The "run" folder that listen made must have permission bits 0755; masking with 07777 ignores
    // the file-type bits.
    QCOMPARE(::stat(QFile::encodeName(folder.filePath("run")).constData(), &folderInfo), 0);
    QCOMPARE(folderInfo.st_mode & 07777, mode_t(0755));

    const LockScreen open{Screen{false, TimeShown::Elapsed, 5000, {}}, {{7, "Hello"}}};
    // The screen is published before anyone connects, so a new peer must be sent the current
    // screen as soon as it arrives.
    server.publish(open);
    QSignalSpy connected(&server, &LockServer::peerConnected);
    QSignalSpy help(&server, &LockServer::helpRequested);
    QSignalSpy dismissed(&server, &LockServer::dismissed);

    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(2000));
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 2000);
    // peerConnected carries the peer's pid, which is this process because the client runs in it.
    QCOMPARE(connected.first().first().toLongLong(), qint64(::getpid()));
    QTRY_VERIFY_WITH_TIMEOUT(client.canReadLine(), 2000);
    QCOMPARE(readScreen(client.readLine().chopped(1)), std::optional(open));

    const LockScreen locked{Screen{true, TimeShown::None, 0, "Locked by the cashier."}, {}};
    server.publish(locked);
    QTRY_VERIFY_WITH_TIMEOUT(client.canReadLine(), 2000);
    QCOMPARE(readScreen(client.readLine().chopped(1)), std::optional(locked));

    // Both lines go in one write: the server must split them and emit both signals.
    client.write(write(Help{"Headset broken"}) + write(Dismiss{7}));
    QTRY_COMPARE_WITH_TIMEOUT(help.size(), 1, 2000);
    QCOMPARE(help.first().first().toString(), QString("Headset broken"));
    QTRY_COMPARE_WITH_TIMEOUT(dismissed.size(), 1, 2000);
    QCOMPARE(dismissed.first().first().toLongLong(), 7);

    // Anything else from the lock window is a fault: it is dropped.
    client.write(R"({"type":"unlock"})"
                 "\n");
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 2000);
}

void TestLockChannel::otherUsersAreDropped() {
    if (::geteuid() != 0)
        QSKIP("connecting as another user needs root");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QString path = folder.filePath("run/lock.sock");
    // Only root is allowed; the test has already skipped unless it runs as uid 0.
    LockServer server(path, {0});
    QString error;
    QVERIFY2(server.listen(&error), qPrintable(error));
    // Something is published, so a peer that is served receives a line instead of the "closed" its
    // program prints.
    server.publish({Screen{false, TimeShown::Elapsed, 1000, {}}, {}});

    // Nobody gets nothing but the closed connection.
    QCOMPARE(peerOutputAs(kOtherUid, path), QString("closed\n"));

    // The same program as the session's user is served, so the refusal above was the uid's.
    server.setAllowedUids({0, kOtherUid});
    const QString served = peerOutputAs(kOtherUid, path);
    // The expected prefix has the keys in alphabetical order, which is how the writer emits them.
    QVERIFY2(served.startsWith(R"({"locked":false,"messages":[],"ms":1000)"), qPrintable(served));
}

void TestLockChannel::aFolderOthersCanWriteIsRefused() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir("run"));
    // The "run" folder already exists with mode 0777; listen must fail with that reason and leave
    // no socket behind.
    QVERIFY(::chmod(QFile::encodeName(folder.filePath("run")).constData(), 0777) == 0);
    LockServer server(folder.filePath("run/lock.sock"), {::geteuid()});
    QString error;
    QVERIFY(!server.listen(&error));
    QVERIFY2(error.contains("no one else can write"), qPrintable(error));
    QVERIFY(!QFile::exists(folder.filePath("run/lock.sock")));
}

QTEST_GUILESS_MAIN(TestLockChannel)
#include "tst_lockchannel.moc"

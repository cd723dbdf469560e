/*
 * Runs the hubd executable at HUBD as a separate process with a temporary state folder, and talks
 * to it over wss on loopback through ProtocolAgent PCs and RemotePcControl tills. initTestCase
 * makes four identities, reads the hub's fingerprint through the fingerprint command, adds one
 * till and pins pcOne as computer "1". It then starts the long-running hub on system-chosen ports
 * and reads those ports back from a file. The tests share that one process in declaration order:
 * the last one terminates it, and cleanupTestCase kills whatever is left.
 */
#include "ProtocolAgent.h"
#include "agent/PairingCode.h"
#include "hub/PinStore.h"
#include "hub/RemotePcControl.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace agent;
using agent::net::Identity;
using hub::RemotePcControl;

namespace {

// Milliseconds each QTRY wait allows before the check fails.
constexpr int kWait = 8000;

// Finds the entry for a computer name in the control's list, or returns a default-constructed
// PcStatus when none matches.
hub::PcStatus statusOf(const hub::PcControl& control, const QString& computer) {
    for (const hub::PcStatus& status : control.pcs())
        if (status.computer == computer)
            return status;
    return {};
}

} // namespace

// quillmere-hubd as a shop on a server runs it: PCs on one port, tills on another.
class TestHubd : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // till is added with add-till and otherTill never is; pcOne is pinned as computer "1", while
    // newPc starts unknown and is paired as "2".
    std::optional<Identity> till, otherTill, pcOne, newPc;
    // The hub's raw 32-byte fingerprint, decoded from the hex that the fingerprint command prints;
    // clients are handed it to check the hub they reach.
    QByteArray hubPrint;
    QProcess hubd;
    quint16 agentPort = 0, tillPort = 0;

    // Runs a one-shot hubd command against the shared state folder and waits up to 30 s. It
    // returns the exit code, or -1 on timeout, and copies stdout when output is given.
    int runHubd(const QStringList& arguments, QByteArray* output = nullptr) {
        QProcess run;
        run.start(HUBD, arguments + QStringList{"--state", folder.filePath("state")});
        if (!run.waitForFinished(30000))
            return -1;
        if (output)
            *output = run.readAllStandardOutput();
        return run.exitCode();
    }
    QUrl url(quint16 port) const { return QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port)); }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        QString error;
        till = Identity::loadOrCreate(folder.filePath("till"), "till", &error);
        otherTill = Identity::loadOrCreate(folder.filePath("other"), "other", &error);
        pcOne = Identity::loadOrCreate(folder.filePath("one"), "one", &error);
        newPc = Identity::loadOrCreate(folder.filePath("new"), "new", &error);
        QVERIFY2(till && otherTill && pcOne && newPc, qPrintable(error));

        QByteArray printed;
        QCOMPARE(runHubd({"fingerprint"}, &printed), 0);
        hubPrint = QByteArray::fromHex(printed.trimmed());
        QCOMPARE(hubPrint.size(), 32);
        // The private key must have no group or other permission bits, which the 0077 mask tests.
        QCOMPARE(QFile::permissions(folder.filePath("state/key.pem")) & 0x0077, 0);

        // "12:34" is not a hex fingerprint, so add-till exits with 1; the real till's hex
        // fingerprint with the name "Desk" is accepted.
        QCOMPARE(runHubd({"add-till", "12:34"}), 1);
        QCOMPARE(runHubd({"add-till", QString::fromLatin1(till->fingerprint().toHex()), "Desk"}),
                 0);
        // Writes the pin for pcOne straight into the store file before the hub process is started.
        hub::PinStore pins(folder.filePath("state/pcs.json"));
        QVERIFY(pins.load());
        QVERIFY(pins.pin(pcOne->fingerprint(), "1"));

        const QString portFile = folder.filePath("ports");
        hubd.setProcessChannelMode(QProcess::ForwardedChannels);
        // Port 0 on both listeners lets the system pick free ports; the hub writes them to the
        // port file as "agent till", separated by a space.
        hubd.start(HUBD,
                   {"--listen", "127.0.0.1:0", "--tills", "127.0.0.1:0", "--state",
                    folder.filePath("state"), "--grace-minutes", "20", "--port-file", portFile});
        // The port file appearing is the sign that both listeners are up.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile), kWait);
        QFile ports(portFile);
        QVERIFY(ports.open(QIODevice::ReadOnly));
        const QList<QByteArray> numbers = ports.readAll().trimmed().split(' ');
        QCOMPARE(numbers.size(), 2);
        agentPort = quint16(numbers[0].toUInt());
        tillPort = quint16(numbers[1].toUInt());
        QVERIFY(agentPort && tillPort && agentPort != tillPort);
    }
    void cleanupTestCase() {
        hubd.kill();
        hubd.waitForFinished(5000);
    }

    // Each row's arguments must make hubd exit with 1, whether a bad value for an option or an
    // unknown command.
    void refusesWrongSettings_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no grace") << QStringList{"--grace-minutes", "0"};
        QTest::newRow("grace as words") << QStringList{"--grace-minutes", "fifteen"};
        QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"};
        QTest::newRow("not an address") << QStringList{"--tills", "till:47114"};
        QTest::newRow("unknown command") << QStringList{"remove-everything"};
    }
    void refusesWrongSettings() {
        QFETCH(QStringList, arguments);
        QCOMPARE(runHubd(arguments), 1);
    }

    void aTillCommandsThePcsThroughTheHub() {
        ProtocolAgent pc(*pcOne, url(agentPort), hubPrint, "pc-one");
        pc.start();
        RemotePcControl desk(*till, url(tillPort), hubPrint);
        desk.start();
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(desk, "1").online, kWait);
        // The --grace-minutes 20 given to the hub reaches the PC as 20 × 60 × 1000 = 1 200 000 ms.
        QCOMPARE(pc.graceMs(), 20 * 60 * 1000);

        // Usage 81 with a 30-minute limit; both the PC itself and the till's view of it must reach
        // InUse.
        desk.startUsage("1", 81, 30 * 60 * 1000, 0);
        QTRY_COMPARE_WITH_TIMEOUT(pc.state(), AgentState::InUse, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(desk, "1").state, AgentState::InUse, kWait);
        QCOMPARE(statusOf(desk, "1").usageId, 81);

        // A help request travels from PC to hub to till and arrives as the computer name and the
        // text.
        QSignalSpy help(&desk, &RemotePcControl::helpRequested);
        pc.askForHelp("Headphones do not work");
        QTRY_COMPARE_WITH_TIMEOUT(help.size(), 1, kWait);
        QCOMPARE(help[0], (QVariantList{"1", "Headphones do not work"}));

        desk.endUsage("1", 81, "checkout");
        QTRY_COMPARE_WITH_TIMEOUT(pc.state(), AgentState::LockedIdle, kWait);

        pc.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!statusOf(desk, "1").online, kWait);
    }

    // The PC starts with an empty hub fingerprint, so it learns it while pairing. The six-digit
    // code shown to the till must equal pairingCode of both fingerprints, and the print the PC
    // learned must match the hub's.
    void aTillPairsAPcThroughTheHub() {
        RemotePcControl desk(*till, url(tillPort), hubPrint);
        QSignalSpy candidates(&desk, &RemotePcControl::pairingCandidate);
        QSignalSpy confirmed(&desk, &RemotePcControl::pairingConfirmed);
        desk.start();
        QTRY_VERIFY_WITH_TIMEOUT(desk.connected(), kWait);
        desk.openPairing();
        QTest::qWait(200); // the request reaches the hub before the PC dials
        ProtocolAgent pc(*newPc, url(agentPort), {}, "pc-new");
        pc.start();
        QTRY_COMPARE_WITH_TIMEOUT(candidates.size(), 1, kWait);
        const auto candidate = candidates[0][0].value<hub::PairingCandidate>();
        QCOMPARE(candidate.code, pairingCode(newPc->fingerprint(), pc.hubFingerprint()));
        QCOMPARE(pc.hubFingerprint(), hubPrint);

        // Confirming the ticket as computer "2" brings that PC online. Unpairing then cuts its
        // link and shrinks the desk's list back to pcOne alone.
        QVERIFY(desk.confirmPairing(candidate.ticket, "2"));
        QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, kWait);
        QCOMPARE(confirmed[0], (QVariantList{candidate.ticket, true}));
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(desk, "2").online, kWait);
        desk.closePairing();
        desk.unpair("2");
        QTRY_VERIFY_WITH_TIMEOUT(!pc.linked(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(desk.pcs().size(), 1, kWait);
    }

    // Neither a till that was never added nor a PC's key used on the till port gets a connection
    // within the waits.
    void aTillNotAddedIsKeptOut() {
        RemotePcControl stranger(*otherTill, url(tillPort), hubPrint);
        stranger.start();
        QTest::qWait(1500);
        QVERIFY(!stranger.connected());
        QVERIFY(stranger.pcs().isEmpty());
        // Nor may a PC's key pose as a till.
        RemotePcControl posing(*pcOne, url(tillPort), hubPrint);
        posing.start();
        QTest::qWait(1000);
        QVERIFY(!posing.connected());
    }

    // Must run last because it terminates the shared hub. A normal exit is expected, after which
    // the desk shows the PC offline and its last connectedChanged carries false.
    void theDeskSeesEveryPcOfflineWhenTheHubGoes() {
        ProtocolAgent pc(*pcOne, url(agentPort), hubPrint, "pc-one");
        pc.start();
        RemotePcControl desk(*till, url(tillPort), hubPrint);
        QSignalSpy link(&desk, &RemotePcControl::connectedChanged);
        desk.start();
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(desk, "1").online, kWait);
        hubd.terminate();
        QVERIFY(hubd.waitForFinished(5000));
        QCOMPARE(hubd.exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY_WITH_TIMEOUT(!statusOf(desk, "1").online, kWait);
        QCOMPARE(link.last()[0].toBool(), false);
        QVERIFY(!desk.connected());
    }
};

QTEST_GUILESS_MAIN(TestHubd)
#include "tst_hubd.moc"

// The café's PC as it runs for real: the admin pairs it with quillmere-agent, quillmere-agentd
// dials the till's hub, and the PC follows the till through a frozen agent, a crashed agent and a
// restarted hub. The hub runs in this process; the PC's programs are the built ones.
#include "agent/PairingCode.h"
#include "agentd/AgentFiles.h"
#include "hub/AgentHub.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using agent::net::Identity;
using agent::protocol::AgentState;
using hub::AgentHub;
using hub::PcStatus;

namespace {

constexpr int kWait = 15000; // generous: two cores shared with builds
constexpr qint64 kMinute = 60 * 1000;
const QString kPc = QStringLiteral("PC-07");

} // namespace

class TestPcFollowsTill : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    std::optional<Identity> hubKey;
    std::unique_ptr<AgentHub> hub;
    QProcess agentd;
    QByteArray agentLog;
    bool paired = false;

    void startHub(quint16 port) {
        hub = std::make_unique<AgentHub>(*hubKey, root.filePath("hub"));
        QVERIFY2(hub->listen(QHostAddress::LocalHost, port), qPrintable(hub->errorString()));
    }
    QString hubUrl() const { return QStringLiteral("wss://127.0.0.1:%1").arg(hub->port()); }
    PcStatus pc() const { return hub->status(kPc).value_or(PcStatus{}); }
    bool pcIs(AgentState state) const { return pc().online && pc().state == state; }

    void startAgentd() {
        QVERIFY2(paired, "the PC was not paired");
        // The hub must have let go of the last run's link, or its status would pass for this one's.
        QVERIFY(!pc().online);
        agentLog.clear();
        agentd.start(AGENTD,
                     {"--state", root.filePath("pc"), "--config", root.filePath("agent.conf"),
                      "--socket", root.filePath("run/lockui.sock"), "--no-lockui"});
        QVERIFY(agentd.waitForStarted(5000));
    }
    void stopAgentd() {
        if (agentd.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(agentd.processId()), SIGCONT);
        agentd.kill();
        agentd.waitForFinished(5000);
        if (!QTest::qWaitFor([this] { return !hub || !pc().online; }, kWait))
            qWarning("the hub still shows the stopped agent online");
    }
    // What the PC's own screen shows, as the admin's status command reads it from the service.
    QString pcScreen() const {
        QProcess status;
        status.start(AGENT_CLI, {"status", "--state", root.filePath("pc"), "--socket",
                                 root.filePath("run/lockui.sock")});
        if (!status.waitForFinished(10000))
            return {};
        static const QRegularExpression service(R"(Service: ([^\n]*))");
        return service.match(QString::fromUtf8(status.readAllStandardOutput())).captured(1);
    }
    // The time from `act` until the hub shows `shown`, or -1 when it does not within `limitMs`;
    // taken when the hub announces the change, not when a poll happens to see it.
    qint64 msUntil(const std::function<void()>& act, const std::function<bool()>& shown,
                   int limitMs) {
        QElapsedTimer since;
        qint64 reached = -1;
        const auto connection = connect(hub.get(), &AgentHub::pcChanged, this, [&] {
            if (reached < 0 && shown())
                reached = since.elapsed();
        });
        since.start();
        act();
        const bool inTime = QTest::qWaitFor([&] { return reached >= 0; }, limitMs);
        disconnect(connection);
        return inTime ? reached : -1;
    }

private slots:
    void initTestCase() {
        if (::geteuid() != 0)
            QSKIP("the pairing command and the service run as root");
        QVERIFY(root.isValid());
        QString error;
        hubKey = Identity::loadOrCreate(root.filePath("hub"), "hub", &error);
        QVERIFY2(hubKey, qPrintable(error));
        QFile config(root.filePath("agent.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[Session]\nUser=nobody\n[Commands]\nLogoff=/bin/true\nShutdown=/bin/true\n"
                     "Reboot=/bin/true\nEndSession=/bin/true\n");
        config.close();
        agentd.setProcessChannelMode(QProcess::MergedChannels);
        connect(&agentd, &QProcess::readyRead, this, [this] { agentLog += agentd.readAll(); });
        startHub(0);
    }
    void cleanup() {
        stopAgentd();
        if (QTest::currentTestFailed())
            qInfo().noquote() << "quillmere-agentd said:\n" << agentLog;
    }
    void cleanupTestCase() { hub.reset(); }

    // The admin runs the pairing command while "Add PC" is open; the cashier confirms the code
    // the PC printed; only the admin's "y" stores the hub on the PC.
    void pairing_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("codes differ") << "rejected"
                                      << "PC-08" << QByteArray("n\n");
        QTest::newRow("confirmed") << "pc" << kPc << QByteArray("y\n");
    }
    void pairing() {
        QFETCH(QString, state);
        QFETCH(QString, computer);
        QFETCH(QByteArray, answer);
        const bool stores = answer.startsWith('y');
        QSignalSpy candidates(hub.get(), &AgentHub::pairingCandidate);
        hub->openPairing();
        QProcess cli;
        cli.setProcessChannelMode(QProcess::MergedChannels);
        const auto stopCli = qScopeGuard([&] {
            cli.kill();
            cli.waitForFinished(5000);
            hub->closePairing();
        });
        cli.start(AGENT_CLI,
                  {"pair", hubUrl(), "--state", root.filePath(state), "--timeout", "30"});
        QVERIFY(cli.waitForStarted(5000));

        QByteArray said;
        static const QRegularExpression printed(R"(Pairing code: (\d{6})\n)");
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += cli.readAll(), printed.match(QString::fromUtf8(said)).hasMatch()), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(candidates.size(), 1, kWait);
        const auto candidate = candidates[0][0].value<hub::PairingCandidate>();
        QCOMPARE(candidate.code, printed.match(QString::fromUtf8(said)).captured(1));
        const auto pcKey = Identity::load(root.filePath(state));
        QVERIFY(pcKey);
        QCOMPARE(candidate.fingerprint, pcKey->fingerprint());

        QVERIFY(hub->confirmPairing(candidate.ticket, computer));
        QTRY_VERIFY_WITH_TIMEOUT((said += cli.readAll()).contains("[y/N]"), kWait);
        cli.write(answer);
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(kWait));
        said += cli.readAll();
        QVERIFY2(cli.exitCode() == (stores ? 0 : 1), said.constData());
        QCOMPARE(QFile::exists(root.filePath(state + "/hub.json")), stores);
        if (stores) {
            QString error;
            const auto pin = loadHubPin(root.filePath(state), &error);
            QVERIFY2(pin, qPrintable(error));
            QCOMPARE(pin->fingerprint, hub->fingerprint());
            QCOMPARE(pin->url, QUrl(hubUrl()));
            paired = true;
        } else {
            QVERIFY2(said.contains("Nothing was stored."), said.constData());
        }
        // The command hangs up once it is done: the PC shows offline until its service dials.
        QTRY_VERIFY_WITH_TIMEOUT(!hub->status(computer).value_or(PcStatus{}).online, kWait);
    }

    void theAgentFollowsTheTill() {
        startAgentd();
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), kWait);
        QCOMPARE(pcScreen(), "locked");

        const qint64 unlockedMs = msUntil([this] { hub->startUsage(kPc, 41, 15 * kMinute, 0); },
                                          [this] { return pcIs(AgentState::InUse); }, 5000);
        qInfo() << "in use after" << unlockedMs << "ms";
        QVERIFY2(unlockedMs >= 0 && unlockedMs < 1000, qPrintable(QString::number(unlockedMs)));
        QCOMPARE(pc().usageId, 41);
        const QString shown = pcScreen();
        QVERIFY2(shown == "in use, left 00:15:00" || shown.startsWith("in use, left 00:14:5"),
                 qPrintable(shown));

        const qint64 lockedMs = msUntil([this] { hub->endUsage(kPc, 41, "checkout"); },
                                        [this] { return pcIs(AgentState::LockedIdle); }, 5000);
        qInfo() << "locked after" << lockedMs << "ms";
        QVERIFY2(lockedMs >= 0 && lockedMs < 1000, qPrintable(QString::number(lockedMs)));
        QCOMPARE(pc().usageId, 0);
        QCOMPARE(pcScreen(), "locked");
    }

    // A frozen agent says nothing: the hub gives it up after the link's silence limit.
    void aFrozenAgentShowsOfflineAndReturns() {
        startAgentd();
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), kWait);
        const qint64 offlineMs = msUntil([this] { ::kill(pid_t(agentd.processId()), SIGSTOP); },
                                         [this] { return !pc().online; }, 20000);
        qInfo() << "offline after" << offlineMs << "ms";
        // 15 s of silence, counted from the last frame, which may still have been on its way.
        QVERIFY2(offlineMs >= 9000 && offlineMs <= 15000 + 200,
                 qPrintable(QString::number(offlineMs)));

        ::kill(pid_t(agentd.processId()), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), kWait);
    }

    // Power cut mid-usage: the PC comes back locked and the cashier is told, never unlocked again
    // behind her back.
    void aCrashedAgentComesBackLocked() {
        startAgentd();
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), kWait);
        hub->startUsage(kPc, 41, 15 * kMinute, 0);
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::InUse), kWait);
        QSignalSpy interrupted(hub.get(), &AgentHub::usageInterrupted);

        agentd.kill();
        QVERIFY(agentd.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!pc().online, kWait);
        startAgentd();
        QTRY_COMPARE_WITH_TIMEOUT(interrupted.size(), 1, kWait);
        QCOMPARE(interrupted[0][0].toString(), kPc);
        QCOMPARE(interrupted[0][1].toLongLong(), 41);
        QVERIFY(pcIs(AgentState::LockedIdle));
        QCOMPARE(pcScreen(), "locked");
        QTest::qWait(1000); // the hub's retries must not unlock it either
        QVERIFY(pcIs(AgentState::LockedIdle));
        QCOMPARE(pcScreen(), "locked");

        // The cashier's word unlocks it again.
        hub->startUsage(kPc, 41, 15 * kMinute, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::InUse), kWait);
        hub->endUsage(kPc, 41, "checkout");
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), kWait);
    }

    // The till restarts: a new hub on the same folder and port, and the PC is back within 10 s.
    void aRestartedHubGetsThePcBack() {
        startAgentd();
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), kWait);
        const quint16 port = hub->port();
        hub.reset();
        QElapsedTimer restarted;
        restarted.start();
        startHub(port);
        QVERIFY(!pc().online);
        QTRY_VERIFY_WITH_TIMEOUT(pcIs(AgentState::LockedIdle), 12000);
        const qint64 backMs = restarted.elapsed();
        qInfo() << "back after" << backMs << "ms";
        QVERIFY2(backMs < 10000, qPrintable(QString::number(backMs)));
    }
};

QTEST_GUILESS_MAIN(TestPcFollowsTill)
#include "tst_pcfollowstill.moc"

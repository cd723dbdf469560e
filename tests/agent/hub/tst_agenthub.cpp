/*
 * Tests AgentHub end to end over real links on localhost. Each test gets a fresh state folder, a
 * hub listening on a free port and ProtocolAgent instances that dial it with identities made once
 * for the run. Tests drive the hub through its public calls (usages, locks, pairing, unpairing)
 * and wait with QTRY macros until the hub's PcStatus and the agents' states reach what they
 * expect. cleanup deletes every agent before the hub. One test starts the agent-swarm binary in
 * agent mode as a separate process, so that the process can be frozen by a signal.
 */
#include "ProtocolAgent.h"
#include "agent/PairingCode.h"
#include "agent/net/HubDialer.h"
#include "hub/AgentHub.h"
#include "hub/PinStore.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace agent;
using agent::net::Identity;
using hub::AgentHub;
using hub::PcStatus;

namespace {

// Upper bound in ms for each QTRY wait; a wait returns as soon as its condition holds.
constexpr int kWait = 8000;

// Short hub timings so retries and hello time-outs play out well within kWait.
hub::HubSettings quickSettings() {
    hub::HubSettings settings;
    settings.retryMs = 150;
    settings.helloTimeoutMs = 2000;
    return settings;
}

// An unknown computer gives a default-constructed PcStatus instead of an empty optional, so checks
// can read its fields directly.
PcStatus statusOf(const AgentHub& hub, const QString& computer) {
    return hub.status(computer).value_or(PcStatus{});
}

} // namespace

class TestAgentHub : public QObject {
    Q_OBJECT

    QTemporaryDir keys;
    // Made once in initTestCase inside keys and shared by all tests.
    std::optional<Identity> hubKey, pcOne, pcTwo, stranger;
    // Replaced in init, so each test starts with no pins and no pcs.json.
    std::unique_ptr<QTemporaryDir> state;
    std::unique_ptr<AgentHub> hub;
    // Owned here and deleted in cleanup.
    QList<ProtocolAgent*> agents;

    // A hub whose state folder already pins pcOne as "1" and pcTwo as "2".
    AgentHub& startHub(quint16 port = 0, hub::HubSettings settings = quickSettings()) {
        // A listen failure aborts the whole test run through qFatal rather than failing one test.
        hub = std::make_unique<AgentHub>(*hubKey, state->path(), settings);
        if (!hub->listen(QHostAddress::LocalHost, port))
            qFatal("hub does not listen: %s", qPrintable(hub->errorString()));
        return *hub;
    }
    // Writes pcs.json directly; startShop calls it before startHub so the pins are in the file
    // when the hub starts.
    void pinBoth() {
        hub::PinStore pins(state->filePath("pcs.json"));
        QVERIFY(pins.load());
        QVERIFY(pins.pin(pcOne->fingerprint(), "1"));
        QVERIFY(pins.pin(pcTwo->fingerprint(), "2"));
    }
    QUrl hubUrl() const { return QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(hub->port())); }
    // pinnedHub false passes an empty fingerprint, which puts the agent in pairing mode; the pcId
    // is "pc-" plus the first six hex digits of the agent's fingerprint.
    ProtocolAgent& startAgent(const Identity& identity, bool pinnedHub = true,
                              qint64 lastEpoch = 0) {
        auto* agent =
            new ProtocolAgent(identity, hubUrl(), pinnedHub ? hubKey->fingerprint() : QByteArray(),
                              "pc-" + identity.fingerprint().toHex().left(6), lastEpoch);
        agents.append(agent);
        agent->start();
        return *agent;
    }
    // Both PCs online and idle.
    void startShop() {
        pinBoth();
        startHub();
        startAgent(*pcOne);
        startAgent(*pcTwo);
        // Returns only once the hub shows both PCs online; agents[0] is pcOne and agents[1] is
        // pcTwo.
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*hub, "1").online && statusOf(*hub, "2").online, kWait);
    }

private slots:
    void initTestCase() {
        QVERIFY(keys.isValid());
        QString error;
        hubKey = Identity::loadOrCreate(keys.filePath("hub"), "hub", &error);
        pcOne = Identity::loadOrCreate(keys.filePath("one"), "one", &error);
        pcTwo = Identity::loadOrCreate(keys.filePath("two"), "two", &error);
        stranger = Identity::loadOrCreate(keys.filePath("stranger"), "stranger", &error);
        // A failure in initTestCase stops all tests, since every test needs these identities.
        QVERIFY2(hubKey && pcOne && pcTwo && stranger, qPrintable(error));
    }
    void init() {
        state = std::make_unique<QTemporaryDir>();
        QVERIFY(state->isValid());
    }
    void cleanup() {
        // Agents are deleted before the hub is reset.
        qDeleteAll(agents);
        agents.clear();
        hub.reset();
    }

    // Two unpinned agents dial while pairing is open; both become candidates, only pcOne is
    // confirmed as "4", and closing pairing drops the other one.
    void pairingShowsTheAgentsCodeAndPinsOnlyWhenConfirmed() {
        AgentHub& hub = startHub();
        QSignalSpy candidates(&hub, &AgentHub::pairingCandidate);
        QSignalSpy gone(&hub, &AgentHub::pairingCandidateGone);
        hub.openPairing();
        ProtocolAgent& newcomer = startAgent(*pcOne, false);
        ProtocolAgent& unconfirmed = startAgent(*pcTwo, false);
        QTRY_COMPARE_WITH_TIMEOUT(candidates.size(), 2, kWait);

        for (const auto& signal : candidates) {
            const auto candidate = signal[0].value<hub::PairingCandidate>();
            const ProtocolAgent& agent =
                candidate.fingerprint == pcOne->fingerprint() ? newcomer : unconfirmed;
            // What the pairing command on the PC prints, from the hub the agent actually reached.
            QCOMPARE(agent.hubFingerprint(), hub.fingerprint());
            // The ternary picks the candidate's own fingerprint, so the code must match the one
            // computed from it and the hub the agent actually reached.
            QCOMPARE(candidate.code, pairingCode(pcOne->fingerprint() == candidate.fingerprint
                                                     ? pcOne->fingerprint()
                                                     : pcTwo->fingerprint(),
                                                 agent.hubFingerprint()));
        }
        QVERIFY(hub.pcs().isEmpty());
        // An unknown ticket is refused and pins nothing.
        QVERIFY(!hub.confirmPairing(999, "4"));
        const auto first = candidates[0][0].value<hub::PairingCandidate>();
        const auto second = candidates[1][0].value<hub::PairingCandidate>();
        // The order in which the two candidates arrived is not fixed, so the one for pcOne is
        // picked by fingerprint.
        const hub::PairingCandidate& confirmed =
            first.fingerprint == pcOne->fingerprint() ? first : second;
        const hub::PairingCandidate& ignored = &confirmed == &first ? second : first;

        QSignalSpy paired(&hub, &AgentHub::pcsChanged);
        QVERIFY(hub.confirmPairing(confirmed.ticket, "4"));
        // pcsChanged fires once, within confirmPairing itself.
        QCOMPARE(paired.size(), 1);
        QVERIFY(statusOf(hub, "4").online);
        hub::PinStore pins(state->filePath("pcs.json"));
        QVERIFY(pins.load());
        // The pins file holds only the confirmed PC.
        QCOMPARE(pins.pins(), (QMap<QByteArray, QString>{{pcOne->fingerprint(), "4"}}));

        hub.closePairing();
        QTRY_VERIFY_WITH_TIMEOUT(!unconfirmed.linked(), kWait);
        QCOMPARE(gone.size(), 1);
        // The signal carries the ticket of the candidate left unconfirmed.
        QCOMPARE(gone[0][0].toInt(), ignored.ticket);
        QCOMPARE(hub.pcs().size(), 1);
        QVERIFY(hub.candidates().isEmpty());

        // Once closed, the unconfirmed one is refused each time it dials again.
        const int linksBefore = unconfirmed.linksUp();
        // 1.5 s leaves room for several redials; linksUp staying put shows none of them came up on
        // the agent's side.
        QTest::qWait(1500);
        QCOMPARE(unconfirmed.linksUp(), linksBefore);
        // None of the redials became a candidate again either.
        QCOMPARE(candidates.size(), 2);

        // The confirmed PC is now reachable under its new name.
        hub.startUsage("4", 70, std::nullopt, 0);
        QTRY_COMPARE_WITH_TIMEOUT(newcomer.state(), AgentState::InUse, kWait);
    }

    // Two rows: pairing closed by closePairing, or by its 1.5 s window running out.
    void pairingCloses_data() {
        QTest::addColumn<bool>("byTheCashier");
        QTest::newRow("closed by the cashier") << true;
        QTest::newRow("after its window") << false;
    }
    void pairingCloses() {
        QFETCH(bool, byTheCashier);
        auto settings = quickSettings();
        // 60 s keeps the window from closing by itself in the first row.
        settings.pairingWindowMs = byTheCashier ? 60000 : 1500;
        AgentHub& hub = startHub(0, settings);
        QSignalSpy candidates(&hub, &AgentHub::pairingCandidate);
        QSignalSpy gone(&hub, &AgentHub::pairingCandidateGone);
        hub.openPairing();
        ProtocolAgent& agent = startAgent(*pcOne, false);
        QTRY_COMPARE_WITH_TIMEOUT(candidates.size(), 1, kWait);
        if (byTheCashier)
            hub.closePairing();
        QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, kWait);
        QVERIFY(!hub.pairingOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!agent.linked(), kWait);
        // A ticket from a closed pairing is refused.
        QVERIFY(!hub.confirmPairing(candidates[0][0].value<hub::PairingCandidate>().ticket, "1"));
        QVERIFY(hub.pcs().isEmpty());
        // Nothing was confirmed, so the pins file was never written.
        QVERIFY(!QFile::exists(state->filePath("pcs.json")));
    }

    // 20 unpinned agents dial at once while pairing is open; candidates are capped at 16, and the
    // extra second shows no more arrive later.
    void aFloodOfCandidatesIsCut() {
        AgentHub& hub = startHub();
        QSignalSpy candidates(&hub, &AgentHub::pairingCandidate);
        hub.openPairing();
        QList<Identity> crowd;
        for (int i = 0; i < 20; ++i)
            crowd.append(
                *Identity::loadOrCreate(keys.filePath(QStringLiteral("crowd%1").arg(i)), "crowd"));
        for (const Identity& identity : crowd)
            startAgent(identity, false);
        QTRY_COMPARE_WITH_TIMEOUT(candidates.size(), 16, kWait);
        QTest::qWait(1000);
        QCOMPARE(candidates.size(), 16);
        QCOMPARE(hub.candidates().size(), 16);
    }

    // An agent that pins this hub but is not pinned by it is dropped before any link comes up on
    // its side: no candidate, no pcChanged, and the agent stays LockedIdle.
    void aStrangerIsDroppedBeforeItSpeaks() {
        pinBoth();
        AgentHub& hub = startHub();
        QSignalSpy candidates(&hub, &AgentHub::pairingCandidate);
        QSignalSpy changes(&hub, &AgentHub::pcChanged);
        ProtocolAgent& intruder = startAgent(*stranger);
        QSignalSpy downs(&intruder, &ProtocolAgent::linkDown);
        // Two linkDown signals with no linkUp show the dialer tried again after the first refusal.
        QTRY_VERIFY_WITH_TIMEOUT(downs.size() >= 2, kWait); // dialled twice, refused twice
        QCOMPARE(intruder.linksUp(), 0);
        QCOMPARE(candidates.size(), 0);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(intruder.state(), AgentState::LockedIdle);
    }

    // Usage 501 with a 15 minute limit reaches pcOne and its screen counts down from there; pcTwo
    // is untouched, and checkout locks pcOne again.
    void usageUnlocksAndCheckoutLocks() {
        startShop();
        ProtocolAgent& one = *agents[0];
        QSignalSpy changes(hub.get(), &AgentHub::pcChanged);
        hub->startUsage("1", 501, 15 * 60 * 1000, 0);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*hub, "1").state, AgentState::InUse, kWait);
        QCOMPARE(one.state(), AgentState::InUse);
        QCOMPARE(one.screen().shown, TimeShown::Remaining);
        // Some time passes between the start and this check, so only a lower bound is tested.
        QVERIFY(one.screen().ms > 14 * 60 * 1000);
        QCOMPARE(statusOf(*hub, "1").usageId, 501);
        QVERIFY(!statusOf(*hub, "1").unconfirmed);
        QCOMPARE(agents[1]->state(), AgentState::LockedIdle);
        // Each pcChanged emission is recorded as a one-element QVariantList.
        QVERIFY(changes.contains(QVariantList{"1"}));

        hub->endUsage("1", 501, "checkout");
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*hub, "1").state, AgentState::LockedIdle, kWait);
        QCOMPARE(one.state(), AgentState::LockedIdle);
        QVERIFY(one.screen().locked);
    }

    // Three commands queued back to back: start, lock, and an end for usage 8 while usage 9 runs.
    // They reach the PC in that order, only the end is refused with "other_usage", and after
    // unlock the PC is back in use.
    void commandsGoOutOneAtATimeInOrder() {
        startShop();
        QSignalSpy refused(hub.get(), &AgentHub::commandRefused);
        hub->startUsage("2", 9, std::nullopt, 0);
        hub->lock("2");
        hub->endUsage("2", 8, "cancel"); // not the usage it runs: the PC refuses
        QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, kWait);
        QCOMPARE(refused[0], (QVariantList{"2", "end_usage", "other_usage"}));
        // The lock still took effect; only the end was refused.
        QCOMPARE(agents[1]->state(), AgentState::OperatorLocked);
        hub->unlock("2");
        QTRY_COMPARE_WITH_TIMEOUT(agents[1]->state(), AgentState::InUse, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*hub, "2").state, AgentState::InUse, kWait);
    }

    // A bare dialer that says hello and then never answers, so every command sent to it runs out
    // its retries.
    void anAgentThatNeverAnswersEndsUnconfirmed() {
        pinBoth();
        startHub();
        // Says hello, then swallows every frame.
        agent::net::HubDialer mute(*pcOne, hubUrl(), hubKey->fingerprint());
        QList<QByteArray> heard;
        connect(&mute, &agent::net::HubDialer::linkUp, this, [&](agent::net::Link* link) {
            connect(link, &agent::net::Link::frameReceived, this,
                    [&](const QByteArray& frame) { heard.append(frame); });
            // Hello as a LockedIdle PC, with message id "m1".
            link->send(protocol::write({"m1", protocol::Hello{"mute", AgentState::LockedIdle}}));
        });
        mute.start();
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*hub, "1").online, kWait);
        // Drops the welcome frame so heard counts only command frames.
        heard.clear(); // the welcome

        hub->startUsage("1", 12, std::nullopt, 0);
        hub->sendMessage("1", "hello"); // waits behind the start, then is tried in its turn
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*hub, "1").unconfirmed, kWait);
        // One first send plus kRetries resends per command.
        const int sends = 1 + hub::CommandQueue::kRetries;
        QVERIFY(heard.size() >= sends);
        QVERIFY(heard.first().contains("\"start_usage\""));
        // Each resend is byte for byte the first frame.
        for (int i = 1; i < sends; ++i)
            QCOMPARE(heard[i], heard.first()); // the same id and epoch: applied at most once
        // After start_usage is given up, the message command behind it is tried the same number of
        // times, for 2 * sends frames in all.
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2 * sends, kWait);
        QVERIFY(heard.last().contains("\"message\""));
        QTest::qWait(500);
        // With both commands given up, no further frame follows.
        QCOMPARE(heard.size(), 2 * sends); // nothing more to try
    }

    // pcOne runs usage 33; the hub is destroyed and started again on the same port with the same
    // state folder.
    void aRestartedHubSendsHigherEpochsAndLeavesRunningUsagesAlone() {
        startShop();
        hub->startUsage("1", 33, std::nullopt, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(agents[0]->state(), AgentState::InUse, kWait);
        const qint64 epochBefore = agents[0]->epoch();
        QVERIFY(epochBefore > 0);

        const quint16 port = hub->port();
        hub.reset(); // the till closes; the PCs stay as they are
        QTRY_VERIFY_WITH_TIMEOUT(!agents[0]->linked() && !agents[1]->linked(), kWait);
        // Without a hub, an agent that was in use turns Orphaned.
        QCOMPARE(agents[0]->state(), AgentState::Orphaned);

        startHub(port);
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*hub, "1").online && statusOf(*hub, "2").online, 10000);
        QVERIFY(back.elapsed() < 10000);
        // Adopted, not locked: the till resends its running usages when it starts.
        QCOMPARE(statusOf(*hub, "1").usageId, 33);
        // Still InUse after the new hub adopted it.
        QTRY_COMPARE_WITH_TIMEOUT(agents[0]->state(), AgentState::InUse, kWait);
        QCOMPARE(agents[1]->state(), AgentState::LockedIdle);

        // Resending the same usage and then a lock must both be accepted, which needs the new
        // hub's epochs to be above the old ones.
        hub->startUsage("1", 33, std::nullopt, 61000);
        hub->lock("1");
        QTRY_COMPARE_WITH_TIMEOUT(agents[0]->state(), AgentState::OperatorLocked, kWait);
        // Each accepted command raised the agent's epoch at least once.
        QVERIFY(agents[0]->epoch() >= epochBefore + 2); // both were accepted, neither stale
    }

    // The agent dies mid-usage and a new one starts with the last epoch it knew; the hub reports
    // usage 44 as interrupted and the PC stays locked until the usage is started again.
    void anAgentRestartedMidUsageWaitsForTheCashier() {
        startShop();
        QSignalSpy interrupted(hub.get(), &AgentHub::usageInterrupted);
        hub->startUsage("1", 44, std::nullopt, 0);
        QTRY_COMPARE_WITH_TIMEOUT(agents[0]->state(), AgentState::InUse, kWait);
        const qint64 epoch = agents[0]->epoch();
        // takeFirst removes it from agents so cleanup does not delete it a second time.
        delete agents.takeFirst(); // the service crashes

        ProtocolAgent& restarted = startAgent(*pcOne, true, epoch);
        QTRY_COMPARE_WITH_TIMEOUT(interrupted.size(), 1, kWait);
        // The computer name and the usage id as qint64.
        QCOMPARE(interrupted[0], (QVariantList{"1", qint64(44)}));
        // The half second shows the PC does not resume by itself.
        QTest::qWait(500);
        QCOMPARE(restarted.state(), AgentState::LockedIdle);
        QCOMPARE(statusOf(*hub, "1").state, AgentState::LockedIdle);

        hub->startUsage("1", 44, std::nullopt, 5000); // the cashier resumes it
        QTRY_COMPARE_WITH_TIMEOUT(restarted.state(), AgentState::InUse, kWait);
    }

    // A usage and then a shutdown are issued while pcTwo is offline; once it connects the usage
    // reaches it and the shutdown does not.
    void aUsageStartedWhileThePcWasAwayReachesItWhenItComes() {
        pinBoth();
        startHub();
        hub->startUsage("2", 55, 30 * 60 * 1000, 0);
        hub->shutdown("2"); // not kept for later: the PC was off
        // The usage is not marked unconfirmed while the PC is away.
        QVERIFY(statusOf(*hub, "2").unconfirmed == false);
        QSignalSpy interrupted(hub.get(), &AgentHub::usageInterrupted);
        ProtocolAgent& two = startAgent(*pcTwo);
        QTRY_COMPARE_WITH_TIMEOUT(two.state(), AgentState::InUse, kWait);
        // A usage delivered on arrival is not reported as interrupted.
        QCOMPARE(interrupted.size(), 0);
    }

    // A second agent with pcOne's key connects while the first is online: the hub raises
    // tamperAlert for "1", keeps the first link, and the usage goes to the first agent only.
    void aSecondLinkWithTheSameKeyRaisesTheAlarm() {
        startShop();
        QSignalSpy alerts(hub.get(), &AgentHub::tamperAlert);
        ProtocolAgent& copy = startAgent(*pcOne);
        QTRY_VERIFY_WITH_TIMEOUT(alerts.size() >= 1, kWait);
        QCOMPARE(alerts[0][0].toString(), "1");
        QVERIFY(agents[0]->linked());
        QVERIFY(statusOf(*hub, "1").online);
        hub->startUsage("1", 66, std::nullopt, 0);
        QTRY_COMPARE_WITH_TIMEOUT(agents[0]->state(), AgentState::InUse, kWait);
        // The copy never receives the usage.
        QCOMPARE(copy.state(), AgentState::LockedIdle);
    }

    // A help request arrives with the computer name; stopping the dialer shows the PC offline
    // within 1 s.
    void aClosedLinkShowsOfflineAtOnceAndHelpReachesTheTill() {
        startShop();
        QSignalSpy help(hub.get(), &AgentHub::helpRequested);
        agents[1]->askForHelp("The printer is out of paper");
        QTRY_COMPARE_WITH_TIMEOUT(help.size(), 1, kWait);
        QCOMPARE(help[0], (QVariantList{"2", "The printer is out of paper"}));

        QSignalSpy changes(hub.get(), &AgentHub::pcChanged);
        agents[1]->stop();
        // A 1 s limit here, far below kWait, so slow detection fails the test.
        QTRY_VERIFY_WITH_TIMEOUT(!statusOf(*hub, "2").online, 1000);
        QVERIFY(changes.contains(QVariantList{"2"}));
        QVERIFY(statusOf(*hub, "1").online);
    }

    // Pings every 200 ms and a 1 s silence limit for links in this process, restored by the scope
    // guard when the test ends, pass or fail.
    void aFrozenPcShowsOfflineWithinTheSilenceLimit() {
        using agent::net::Link;
        const auto restore =
            qScopeGuard([ping = Link::pingIntervalMs(), silence = Link::silenceLimitMs()] {
                Link::setTimings(ping, silence);
            });
        Link::setTimings(200, 1000);
        pinBoth();
        startHub();
        // A separate process so SIGSTOP freezes the agent while its socket stays open; only the
        // hub's silence limit can notice it.
        QProcess frozen; // a PC's agent in a process of its own, to be stopped dead
        // AGENT_SWARM names the agent-swarm binary; in agent mode it runs one ProtocolAgent.
        frozen.start(AGENT_SWARM,
                     {"agent", "--keys", keys.filePath("one"), "--hub", hubUrl().toString(),
                      "--pin", QString::fromLatin1(hubKey->fingerprint().toHex())});
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*hub, "1").online, kWait);
        QElapsedTimer stopped;
        ::kill(pid_t(frozen.processId()), SIGSTOP);
        stopped.start();
        QTRY_VERIFY_WITH_TIMEOUT(!statusOf(*hub, "1").online, kWait);
        // A 1 s silence limit with 200 ms pings leaves room under 2 s.
        QVERIFY(stopped.elapsed() < 2000);
        ::kill(pid_t(frozen.processId()), SIGKILL);
        // Reaps the process killed just above.
        frozen.waitForFinished(5000);
    }

    // Unpairing pcTwo removes it from the hub's list and from the pins file at once, drops its
    // link, and its redials are refused.
    void unpairingForgetsThePc() {
        startShop();
        QSignalSpy paired(hub.get(), &AgentHub::pcsChanged);
        hub->unpair("2");
        QCOMPARE(paired.size(), 1);
        QCOMPARE(hub->pcs().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!agents[1]->linked(), kWait);
        hub::PinStore pins(state->filePath("pcs.json"));
        QVERIFY(pins.load());
        QCOMPARE(pins.computerOf(pcTwo->fingerprint()), std::nullopt);
        QTest::qWait(1500); // it dials again and is refused
        QCOMPARE(hub->pcs().size(), 1);
        QVERIFY(!agents[1]->linked());
    }

    // A truncated pcs.json makes listen fail with an error naming the file.
    void aDamagedPinsFileStopsTheHub() {
        QFile file(state->filePath("pcs.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"12\": ");
        file.close();
        AgentHub hub(*hubKey, state->path(), quickSettings());
        QVERIFY(!hub.listen(QHostAddress::LocalHost, 0));
        QVERIFY(hub.errorString().contains("pcs.json"));
    }
};

// A QCoreApplication main with no GUI, running the private slots in declaration order.
QTEST_GUILESS_MAIN(TestAgentHub)
#include "tst_agenthub.moc"

#include "NetFixture.h"
#include "agent/net/HubDialer.h"
#include "agent/net/HubListener.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <signal.h>

using namespace agent::net;

namespace {
// Short so the tests are quick; the silence is several pings long, as in the real timings.
constexpr int kPingMs = 100;
constexpr int kSilenceMs = 800;
} // namespace

class TestKeepalive : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    Identity hub, agent;

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        hub = nettest::makeIdentity(root, "hub");
        agent = nettest::makeIdentity(root, "agent");
        Link::setTimings(kPingMs, kSilenceMs);
    }

    // With nothing to say, the pings alone keep both ends open well past the silence limit.
    void idleLinkStaysOpen() {
        HubListener listener(hub);
        listener.setAdmission(
            [&](const QByteArray& print) { return print == agent.fingerprint(); });
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QSignalSpy opened(&listener, &HubListener::linkOpened);
        HubDialer dialer(agent, nettest::urlOf(listener), hub.fingerprint());
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        dialer.start();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QSignalSpy hubClosed(opened.first().first().value<Link*>(), &Link::closed);
        QSignalSpy agentClosed(up.first().first().value<Link*>(), &Link::closed);

        QTest::qWait(3 * kSilenceMs);
        QCOMPARE(hubClosed.size(), 0);
        QCOMPARE(agentClosed.size(), 0);
    }

    // An agent that freezes says nothing, not even a TCP reset: the hub closes the link once the
    // silence limit has passed, not before. A killed agent's socket is closed by its system, so
    // the hub hears of it at once.
    void frozenOrKilledAgentClosed_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGSTOP") << int(SIGSTOP);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }

    void frozenOrKilledAgentClosed() {
        QFETCH(int, signalNumber);
        HubListener listener(hub);
        listener.setAdmission(
            [&](const QByteArray& print) { return print == agent.fingerprint(); });
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QSignalSpy opened(&listener, &HubListener::linkOpened);

        nettest::PeerProcess peer;
        QVERIFY(peer.dial(root.filePath("agent"), nettest::urlOf(listener), hub.fingerprint(),
                          kPingMs, kSilenceMs));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QVERIFY(!peer.waitForLine("up", 5000).isEmpty());
        QSignalSpy closed(opened.first().first().value<Link*>(), &Link::closed);

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        peer.signal(signalNumber);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, kSilenceMs + 2000);
        if (signalNumber == SIGSTOP)
            QVERIFY2(sinceSignal.elapsed() >= kSilenceMs - kPingMs,
                     qPrintable(QString::number(sinceSignal.elapsed())));
        else
            QVERIFY2(sinceSignal.elapsed() < kSilenceMs / 2,
                     qPrintable(QString::number(sinceSignal.elapsed())));
    }

    // The agent's side of the same: a frozen hub is given up after the silence and dialed again
    // until it wakes; a killed hub started again on its port is found again.
    void agentRejoinsFrozenOrRestartedHub_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("hub frozen, then resumed") << false;
        QTest::newRow("hub killed, then started again") << true;
    }

    void agentRejoinsFrozenOrRestartedHub() {
        QFETCH(bool, killed);
        auto hubProcess = std::make_unique<nettest::PeerProcess>();
        const quint16 port =
            hubProcess->listen(root.filePath("hub"), agent.fingerprint(), kPingMs, kSilenceMs, 0);
        QVERIFY(port != 0);

        HubDialer dialer(agent, nettest::urlOf(port), hub.fingerprint());
        dialer.setDialTimeout(1000);
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        QSignalSpy down(&dialer, &HubDialer::linkDown);
        dialer.start();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 5000);

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        if (killed) {
            hubProcess->kill();
            QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, kSilenceMs / 2);
            hubProcess = std::make_unique<nettest::PeerProcess>();
            QCOMPARE(hubProcess->listen(root.filePath("hub"), agent.fingerprint(), kPingMs,
                                        kSilenceMs, port),
                     port);
        } else {
            hubProcess->signal(SIGSTOP);
            QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, kSilenceMs + 2000);
            QVERIFY(sinceSignal.elapsed() >= kSilenceMs - kPingMs);
            QTest::qWait(2000); // dials meanwhile stall in the handshake and are given up
            QVERIFY(down.size() >= 2);
            QCOMPARE(up.size(), 1);
            hubProcess->signal(SIGCONT);
        }
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 2, 5000);
        QCOMPARE(up.last().first().value<Link*>()->peerFingerprint(), hub.fingerprint());
    }
};

QTEST_GUILESS_MAIN(TestKeepalive)
#include "tst_keepalive.moc"

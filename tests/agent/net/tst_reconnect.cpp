#include "NetFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace agent::net;

namespace {
constexpr int kPingMs = 100; // a link that stays up 2 pings (200 ms) counts as stable
constexpr int kSilenceMs = 800;

bool withinJitter(int delayMs, int baseMs) {
    return delayMs >= baseMs * 8 / 10 && delayMs <= baseMs * 12 / 10;
}
} // namespace

class TestReconnect : public QObject {
    Q_OBJECT

    nettest::Peers peers;

private slots:
    void initTestCase() { Link::setTimings(kPingMs, kSilenceMs); }

    // The hub goes away and comes back on its port: the agent finds it again by itself.
    void listenerRecreatedOnSamePort() {
        nettest::OpenLink link = nettest::openLink(peers);
        QVERIFY(link.agentEnd);
        const quint16 port = link.listener->port();
        QSignalSpy up(link.dialer.get(), &HubDialer::linkUp);
        QSignalSpy down(link.dialer.get(), &HubDialer::linkDown);

        link.listener.reset();
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 2000);
        QTest::qWait(700); // the first retry finds nobody
        QVERIFY(down.size() >= 2);
        const auto again = nettest::startListener(peers.hub, peers.agent, port);
        QSignalSpy opened(again.get(), &HubListener::linkOpened);
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QCOMPARE(up.first().first().value<Link*>()->peerFingerprint(), peers.hub.fingerprint());
    }

    // With no hub at all every dial fails, and each wait doubles from 0.5 s within the jitter.
    void waitsGrowWhileNobodyAnswers() {
        HubDialer dialer(peers.agent, nettest::urlOf(nettest::unusedPort()),
                         peers.hub.fingerprint());
        QList<int> waits;
        connect(&dialer, &HubDialer::linkDown, this, [&] { waits << dialer.nextDialInMs(); });
        dialer.start();
        QTRY_COMPARE_WITH_TIMEOUT(waits.size(), 4, 6000);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(withinJitter(waits[i], 500 << i),
                     qPrintable(QStringLiteral("wait %1: %2 ms").arg(i).arg(waits[i])));
    }

    // A hub that drops each link at once keeps the agent backing off; a link that stayed up
    // starts the back-off afresh.
    void stableLinkResetsTheWait() {
        const auto listener = nettest::startListener(peers.hub, peers.agent);
        bool dropAtOnce = true;
        Link* kept = nullptr;
        connect(listener.get(), &HubListener::linkOpened, this, [&](Link* opened) {
            if (dropAtOnce)
                opened->close();
            else
                kept = opened;
        });
        HubDialer dialer(peers.agent, nettest::urlOf(*listener), peers.hub.fingerprint());
        QList<int> waits;
        connect(&dialer, &HubDialer::linkDown, this, [&] { waits << dialer.nextDialInMs(); });
        dialer.start();
        QTRY_COMPARE_WITH_TIMEOUT(waits.size(), 2, 5000);
        dropAtOnce = false;
        QVERIFY(withinJitter(waits[0], 500));
        QVERIFY(withinJitter(waits[1], 1000));

        QTRY_VERIFY_WITH_TIMEOUT(kept, 5000);
        QTest::qWait(3 * kPingMs);
        kept->close();
        QTRY_COMPARE_WITH_TIMEOUT(waits.size(), 3, 5000);
        QVERIFY2(withinJitter(waits[2], 500), qPrintable(QString::number(waits[2])));
    }

    // Stopped, the dialer closes its link and dials no more, though the hub is still there.
    void stopEndsDialing() {
        nettest::OpenLink link = nettest::openLink(peers);
        QVERIFY(link.agentEnd);
        QSignalSpy closed(link.agentEnd, &Link::closed);
        QSignalSpy up(link.dialer.get(), &HubDialer::linkUp);
        QSignalSpy down(link.dialer.get(), &HubDialer::linkDown);
        QSignalSpy opened(link.listener.get(), &HubListener::linkOpened);

        link.dialer->stop();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 2000);
        QCOMPARE(link.dialer->nextDialInMs(), -1);
        QTest::qWait(1000);
        QCOMPARE(up.size(), 0);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(down.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"

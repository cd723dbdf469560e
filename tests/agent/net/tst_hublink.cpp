#include "NetFixture.h"
#include "agent/net/HubDialer.h"
#include "agent/net/HubListener.h"

#include <QSignalSpy>
#include <QTest>

using namespace agent::net;

class TestHubLink : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    Identity hub, agent;

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        hub = nettest::makeIdentity(root, "hub");
        agent = nettest::makeIdentity(root, "agent");
    }

    // Both ends see the other's fingerprint, and frames cross both ways whole and in order.
    void pinnedPeersExchangeFrames() {
        HubListener listener(hub);
        QByteArray admitted;
        listener.setAdmission([&](const QByteArray& print) {
            admitted = print;
            return print == agent.fingerprint();
        });
        QVERIFY2(listener.listen(QHostAddress::LocalHost, 0), qPrintable(listener.errorString()));
        QSignalSpy opened(&listener, &HubListener::linkOpened);

        HubDialer dialer(agent, nettest::urlOf(listener), hub.fingerprint());
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        dialer.start();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QCOMPARE(admitted, agent.fingerprint());

        auto* agentEnd = up.first().first().value<Link*>();
        auto* hubEnd = opened.first().first().value<Link*>();
        QCOMPARE(agentEnd->peerFingerprint(), hub.fingerprint());
        QCOMPARE(hubEnd->peerFingerprint(), agent.fingerprint());

        QSignalSpy atHub(hubEnd, &Link::frameReceived);
        QSignalSpy atAgent(agentEnd, &Link::frameReceived);
        const QByteArray hello = R"({"v":1,"type":"hello","id":"a1","body":{}})";
        agentEnd->send(hello);
        agentEnd->send("second");
        hubEnd->send(QStringLiteral("Zeit: 15 Min. – café").toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(atHub.size(), 2, 5000);
        QCOMPARE(atHub.at(0).first().toByteArray(), hello);
        QCOMPARE(atHub.at(1).first().toByteArray(), QByteArray("second"));
        QTRY_COMPARE_WITH_TIMEOUT(atAgent.size(), 1, 5000);
        QCOMPARE(atAgent.first().first().toByteArray(),
                 QStringLiteral("Zeit: 15 Min. – café").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestHubLink)
#include "tst_hublink.moc"

/*
 * Tests a link in one process or against a raw WebSocket client: fingerprints and frame delivery
 * in both directions, a busy port, how each end reports a close, and how the listener treats
 * frames the protocol does not use. Each test builds its own listener and dialer from the shared
 * Peers identities.
 */
#include "NetFixture.h"
#include "agent/Protocol.h"
#include "agent/net/TlsPolicy.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace agent::net;

class TestHubLink : public QObject {
    Q_OBJECT

    nettest::Peers peers;

private slots:
    // Both ends see the other's fingerprint, and frames cross both ways whole and in order.
    void framesCrossBothWays() {
        const nettest::OpenLink link = nettest::openLink(peers);
        QVERIFY(link.hubEnd && link.agentEnd);
        QCOMPARE(link.agentEnd->peerFingerprint(), peers.hub.fingerprint());
        QCOMPARE(link.hubEnd->peerFingerprint(), peers.agent.fingerprint());

        QSignalSpy atHub(link.hubEnd, &Link::frameReceived);
        QSignalSpy atAgent(link.agentEnd, &Link::frameReceived);
        const QByteArray hello = R"({"v":1,"type":"hello","id":"a1","body":{}})";
        // Non-ASCII text checks that UTF-8 bytes arrive unchanged, not just ASCII.
        const QByteArray text = QStringLiteral("Noch 5 Min. – café ☕").toUtf8();
        link.agentEnd->send(hello);
        link.agentEnd->send(text);
        link.hubEnd->send(text);
        QTRY_COMPARE_WITH_TIMEOUT(atHub.size(), 2, 5000);
        QCOMPARE(atHub.at(0).first().toByteArray(), hello);
        // Index order checks that the agent's two frames reach the hub in the order they were
        // sent.
        QCOMPARE(atHub.at(1).first().toByteArray(), text);
        QTRY_COMPARE_WITH_TIMEOUT(atAgent.size(), 1, 5000);
        QCOMPARE(atAgent.first().first().toByteArray(), text);
    }

    void busyPortReported() {
        // A second listener on the first one's port must fail and say why.
        const auto first = nettest::startListener(peers.hub, peers.agent);
        HubListener second(peers.hub);
        QVERIFY(!second.listen(QHostAddress::LocalHost, first->port()));
        QVERIFY(!second.errorString().isEmpty());
    }

    // Whichever end closes, each end reports it once, from the event loop, and nothing said
    // after the close arrives.
    void closedExactlyOnce_data() {
        QTest::addColumn<bool>("hubCloses");
        QTest::newRow("hub closes") << true;
        QTest::newRow("agent closes") << false;
    }

    void closedExactlyOnce() {
        QFETCH(bool, hubCloses);
        const nettest::OpenLink link = nettest::openLink(peers);
        QVERIFY(link.hubEnd && link.agentEnd);
        Link* closer = hubCloses ? link.hubEnd : link.agentEnd;
        Link* other = hubCloses ? link.agentEnd : link.hubEnd;
        QSignalSpy closerClosed(closer, &Link::closed);
        QSignalSpy otherClosed(other, &Link::closed);
        QSignalSpy otherHeard(other, &Link::frameReceived);
        QSignalSpy down(link.dialer.get(), &HubDialer::linkDown);

        closer->close();
        // closed is not emitted from inside close(); it comes later from the event loop.
        QCOMPARE(closerClosed.size(), 0);
        // A second close and a send after it must neither add a closed signal nor deliver a frame.
        closer->close();
        closer->send("after the close");
        QTRY_COMPARE_WITH_TIMEOUT(closerClosed.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(otherClosed.size(), 1, 5000);
        // Waits a little longer so that a late duplicate closed signal would be counted.
        QTest::qWait(300);
        QCOMPARE(closerClosed.size(), 1);
        QCOMPARE(otherClosed.size(), 1);
        QCOMPARE(otherHeard.size(), 0);
        // The dialer reports the link down once, whichever end closed it.
        QCOMPARE(down.size(), 1);
    }

    // A peer that sends what the protocol never does (binary, or a frame past the size limit)
    // is dropped without its frame reaching the hub; a plain text frame is delivered.
    void peerBreakingTheProtocolDropped_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("text") << "text" << false;
        QTest::newRow("binary") << "binary" << true;
        QTest::newRow("text past the limit") << "huge" << true;
    }

    void peerBreakingTheProtocolDropped() {
        QFETCH(QString, kind);
        QFETCH(bool, dropped);
        const auto listener = nettest::startListener(peers.hub, peers.agent);
        QSignalSpy opened(listener.get(), &HubListener::linkOpened);

        // A plain QWebSocket with the agent's TLS setup, instead of HubDialer, so the test can
        // send binary and oversized frames.
        QWebSocket raw;
        raw.setSslConfiguration(tlsConfiguration(peers.agent));
        connect(&raw, &QWebSocket::sslErrors, this, [&](const QList<QSslError>& errors) {
            // The listener's certificate is self-signed, so errors are ignored only when
            // onlySelfSignedErrors accepts them for the certificate the peer presented.
            if (onlySelfSignedErrors(errors, errors.first().certificate()))
                raw.ignoreSslErrors(errors);
        });
        raw.open(nettest::urlOf(*listener));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QAbstractSocket::ConnectedState, 5000);
        // The new Link is the first argument of the first linkOpened emission.
        auto* hubEnd = opened.first().first().value<Link*>();
        QSignalSpy heard(hubEnd, &Link::frameReceived);
        QSignalSpy closed(hubEnd, &Link::closed);

        if (kind == "text")
            raw.sendTextMessage("hello");
        else if (kind == "binary")
            raw.sendBinaryMessage("hello");
        else
            raw.sendTextMessage(QString(agent::protocol::kMaxFrameBytes + 1, 'x'));

        if (dropped) {
            QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
            // The hub end closes without emitting the binary or oversized frame.
            QCOMPARE(heard.size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 5000);
            QCOMPARE(heard.first().first().toByteArray(), QByteArray("hello"));
            QCOMPARE(closed.size(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestHubLink)
#include "tst_hublink.moc"

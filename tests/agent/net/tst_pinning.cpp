#include "NetFixture.h"
#include "agent/net/HubDialer.h"
#include "agent/net/HubListener.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QWebSocketServer>

using namespace agent::net;

namespace {

// A certificate whose validity ended long ago, made with the clock set back.
Identity makeExpiredIdentity(const QTemporaryDir& root) {
    const QString folder = root.filePath("expired");
    QDir().mkpath(folder);
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start("faketime", {"-400 days", "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                               "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                               "/CN=expired", "-keyout", "key.pem", "-out", "cert.pem"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        qFatal("faketime openssl failed");
    const auto identity = Identity::load(folder);
    if (!identity)
        qFatal("Cannot read the expired identity");
    return *identity;
}

// What a WebSocket client sends first: the upgrade request and, at once, one masked text frame.
QByteArray upgradeAndFrame(quint16 port) {
    QByteArray bytes = QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n"
                                      "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                      "Sec-WebSocket-Version: 13\r\n\r\n")
                           .arg(port)
                           .toLatin1();
    const QByteArray payload = R"({"v":1,"type":"hello","id":"x","body":{}})";
    const char mask[4] = {1, 2, 3, 4};
    bytes += char(0x81);
    bytes += char(0x80 | payload.size());
    bytes += QByteArray(mask, 4);
    for (int i = 0; i < payload.size(); ++i)
        bytes += char(payload[i] ^ mask[i % 4]);
    return bytes;
}

} // namespace

class TestPinning : public QObject {
    Q_OBJECT

    nettest::Peers peers;
    const Identity& hub = peers.hub;
    const Identity& agent = peers.agent;
    Identity fakeHub, expired;

private slots:
    void initTestCase() {
        fakeHub = nettest::makeIdentity(peers.root, "fakehub");
        expired = makeExpiredIdentity(peers.root);
    }

    // A link needs both: the agent's pin on the hub and the hub's admission of the agent.
    // While pairing (no pin) whichever hub answers is accepted and named. Refused, the agent
    // sees only failed dials, however often it tries.
    void linkOnlyBetweenPinnedAndAdmitted_data() {
        QTest::addColumn<bool>("impostorHub");
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<bool>("agentAdmitted");
        QTest::addColumn<bool>("linked");
        QTest::newRow("pinned to another hub") << true << false << true << false;
        QTest::newRow("pairing with any hub") << true << true << true << true;
        QTest::newRow("agent refused by the hub") << false << false << false << false;
        QTest::newRow("pairing, agent refused") << false << true << false << false;
    }

    void linkOnlyBetweenPinnedAndAdmitted() {
        QFETCH(bool, impostorHub);
        QFETCH(bool, pairing);
        QFETCH(bool, agentAdmitted);
        QFETCH(bool, linked);
        const Identity& listening = impostorHub ? fakeHub : hub;
        const auto listener = nettest::startListener(listening, agentAdmitted ? agent : fakeHub);
        QSignalSpy opened(listener.get(), &HubListener::linkOpened);

        HubDialer dialer(agent, nettest::urlOf(*listener),
                         pairing ? QByteArray() : hub.fingerprint());
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        QSignalSpy down(&dialer, &HubDialer::linkDown);
        dialer.start();
        if (linked) {
            QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 5000);
            QCOMPARE(up.first().first().value<Link*>()->peerFingerprint(), listening.fingerprint());
            QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(down.size() >= 2, 5000); // the first try and a retry
            QCOMPARE(up.size(), 0);
            QCOMPARE(opened.size(), 0);
        }
    }

    // A hub without TLS is never a hub, not even while pairing.
    void plainWebSocketHubRefused() {
        QWebSocketServer plain("plain", QWebSocketServer::NonSecureMode);
        QVERIFY(plain.listen(QHostAddress::LocalHost, 0));
        HubDialer dialer(agent, QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(plain.serverPort())),
                         QByteArray());
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        QSignalSpy down(&dialer, &HubDialer::linkDown);
        QSignalSpy reached(&plain, &QWebSocketServer::newConnection);
        dialer.start();
        QTRY_VERIFY_WITH_TIMEOUT(reached.size() >= 1 && down.size() >= 1, 5000);
        QCOMPARE(up.size(), 0);
    }

    // A hub offering TLS 1.2 at most is left before the handshake ends, even while pairing.
    void hubBelowTls13Refused() {
        QSslServer old;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2);
        tls.setLocalCertificate(hub.certificate);
        tls.setPrivateKey(hub.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        old.setSslConfiguration(tls);
        QVERIFY(old.listen(QHostAddress::LocalHost, 0));
        QSignalSpy failed(&old, &QSslServer::errorOccurred);

        HubDialer dialer(agent, nettest::urlOf(old.serverPort()), QByteArray());
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        QSignalSpy down(&dialer, &HubDialer::linkDown);
        dialer.start();
        QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 1 && down.size() >= 1, 5000);
        QVERIFY(!old.hasPendingConnections()); // it queues a socket once its handshake ends
        QCOMPARE(up.size(), 0);
    }

    // A raw TLS client that sends its upgrade request and a frame as soon as TLS is up: only an
    // admitted peer with a valid certificate over TLS 1.3 gets an answer, the rest are dropped
    // unread, and admission is asked only about a peer that proved its certificate.
    void listenerDropsBeforeReading_data() {
        QTest::addColumn<QString>("certificate"); // agent, expired or none
        QTest::addColumn<QSsl::SslProtocol>("protocol");
        QTest::addColumn<bool>("admits");
        QTest::addColumn<int>("admissionCalls");
        QTest::addColumn<bool>("answered");
        QTest::newRow("admitted") << "agent" << QSsl::TlsV1_3 << true << 1 << true;
        QTest::newRow("refused") << "agent" << QSsl::TlsV1_3 << false << 1 << false;
        QTest::newRow("no certificate") << "none" << QSsl::TlsV1_3 << true << 0 << false;
        QTest::newRow("expired certificate") << "expired" << QSsl::TlsV1_3 << true << 0 << false;
        QTest::newRow("TLS 1.2") << "agent" << QSsl::TlsV1_2 << true << 0 << false;
    }

    void listenerDropsBeforeReading() {
        QFETCH(QString, certificate);
        QFETCH(QSsl::SslProtocol, protocol);
        QFETCH(bool, admits);
        QFETCH(int, admissionCalls);
        QFETCH(bool, answered);

        HubListener listener(hub);
        QList<QByteArray> asked;
        listener.setAdmission([&](const QByteArray& print) {
            asked << print;
            return admits;
        });
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QSignalSpy opened(&listener, &HubListener::linkOpened);

        QSslSocket client;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(protocol);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        const Identity* own = certificate == "agent"     ? &agent
                              : certificate == "expired" ? &expired
                                                         : nullptr;
        if (own) {
            tls.setLocalCertificate(own->certificate);
            tls.setPrivateKey(own->key);
        }
        client.setSslConfiguration(tls);
        QByteArray answer;
        connect(&client, &QSslSocket::encrypted, this,
                [&] { client.write(upgradeAndFrame(listener.port())); });
        connect(&client, &QSslSocket::readyRead, this, [&] { answer += client.readAll(); });
        client.connectToHostEncrypted("127.0.0.1", listener.port());

        if (answered) {
            QTRY_VERIFY_WITH_TIMEOUT(answer.startsWith("HTTP/1.1 101"), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
            QCOMPARE(opened.first().first().value<Link*>()->peerFingerprint(), agent.fingerprint());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 5000);
            QCOMPARE(answer, QByteArray());
            QCOMPARE(opened.size(), 0);
        }
        QCOMPARE(asked.size(), admissionCalls);
        if (admissionCalls)
            QCOMPARE(asked.first(), agent.fingerprint());
        QTRY_COMPARE_WITH_TIMEOUT(listener.pendingHandshakes(), 0, 5000);
    }

    // Connections that never finish their handshake are cut at the deadline, and only so many
    // may wait at once; the listener still serves a real agent afterwards.
    void stalledHandshakesCappedAndCut() {
        const auto started = nettest::startListener(hub, agent);
        HubListener& listener = *started;
        listener.setMaxPendingHandshakes(3);
        listener.setHandshakeTimeout(2000);

        QList<QTcpSocket*> stalled;
        for (int i = 0; i < 3; ++i) {
            stalled << new QTcpSocket(this);
            stalled.last()->connectToHost(QHostAddress::LocalHost, listener.port());
        }
        QTRY_COMPARE_WITH_TIMEOUT(listener.pendingHandshakes(), 3, 2000);

        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, listener.port());
        QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QAbstractSocket::UnconnectedState, 1000);
        for (QTcpSocket* socket : stalled)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(listener.pendingHandshakes(), 3);

        for (QTcpSocket* socket : stalled)
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 4000);
        QTRY_COMPARE_WITH_TIMEOUT(listener.pendingHandshakes(), 0, 1000);
        qDeleteAll(stalled);

        HubDialer dialer(agent, nettest::urlOf(listener), hub.fingerprint());
        QSignalSpy up(&dialer, &HubDialer::linkUp);
        dialer.start();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestPinning)
#include "tst_pinning.moc"

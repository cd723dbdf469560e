/*
 * Test setup for the network tests: throw-away identities, loopback listeners admitting one
 * fingerprint, an in-process link with both ends captured, and a net_peer child process a test can
 * signal or kill. Setup failures call qFatal, which ends the whole run rather than one test.
 */
#include "NetFixture.h"

#include <QTcpServer>
#include <QTest>
#include <signal.h>

namespace nettest {

agent::net::Identity makeIdentity(const QTemporaryDir& root, const QString& name) {
    QString error;
    const auto identity = agent::net::Identity::loadOrCreate(root.filePath(name), name, &error);
    if (!identity)
        qFatal("Cannot make the identity %s: %s", qPrintable(name), qPrintable(error));
    return *identity;
}

Peers::Peers() {
    if (!root.isValid())
        qFatal("No temporary folder");
    hub = makeIdentity(root, "hub");
    agent = makeIdentity(root, "agent");
}

std::unique_ptr<agent::net::HubListener>
startListener(const agent::net::Identity& own, const agent::net::Identity& admitted, quint16 port) {
    auto listener = std::make_unique<agent::net::HubListener>(own);
    listener->setAdmission(
        [print = admitted.fingerprint()](const QByteArray& peer) { return peer == print; });
    if (!listener->listen(QHostAddress::LocalHost, port))
        qFatal("Cannot listen: %s", qPrintable(listener->errorString()));
    return listener;
}

OpenLink openLink(const Peers& peers) {
    OpenLink link;
    link.listener = startListener(peers.hub, peers.agent);
    QObject::connect(link.listener.get(), &agent::net::HubListener::linkOpened,
                     [&link](agent::net::Link* opened) { link.hubEnd = opened; });
    link.dialer = std::make_unique<agent::net::HubDialer>(peers.agent, urlOf(*link.listener),
                                                          peers.hub.fingerprint());
    QObject::connect(link.dialer.get(), &agent::net::HubDialer::linkUp,
                     [&link](agent::net::Link* up) { link.agentEnd = up; });
    link.dialer->start();
    // Waits up to 5 s for both ends; on timeout both pointers are cleared even if one end did
    // open, so a test sees either both ends or neither.
    if (!QTest::qWaitFor([&] { return link.hubEnd && link.agentEnd; }, 5000))
        link.hubEnd = link.agentEnd = nullptr;
    // The lambdas capture the local `link` by reference; disconnecting them keeps later signals
    // from writing through that reference once the function returns.
    link.listener->disconnect();
    link.dialer->disconnect();
    return link;
}

QUrl urlOf(quint16 port) {
    return QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port));
}

QUrl urlOf(const agent::net::HubListener& listener) {
    return urlOf(listener.port());
}

quint16 unusedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("No free loopback port");
    return probe.serverPort();
}

PeerProcess::~PeerProcess() {
    if (process.state() != QProcess::NotRunning)
        kill();
}

bool PeerProcess::start(const QStringList& arguments) {
    // The child's stderr goes straight to the test's own stderr, leaving stdout for waitForLine.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(NET_PEER_PROGRAM), arguments);
    return process.waitForStarted(5000);
}

bool PeerProcess::dial(const QString& folder, const QUrl& url, const QByteArray& pin, int pingMs,
                       int silenceMs) {
    return start({"dial", folder, url.toString(), QString::fromLatin1(pin.toHex()),
                  QString::number(pingMs), QString::number(silenceMs)});
}

quint16 PeerProcess::listen(const QString& folder, const QByteArray& admit, int pingMs,
                            int silenceMs, quint16 port) {
    if (!start({"listen", folder, QString::fromLatin1(admit.toHex()), QString::number(pingMs),
                QString::number(silenceMs), QString::number(port)}))
        return 0;
    // net_peer prints "port N" once listening; mid(5) skips the five-character prefix, so "port
    // 43210" gives 43210, and the empty string returned on timeout gives 0.
    const QString line = waitForLine(QStringLiteral("port "), 5000);
    return quint16(line.mid(5).toUInt());
}

QString PeerProcess::waitForLine(const QString& prefix, int timeoutMs) {
    QString found;
    const bool seen = QTest::qWaitFor(
        [&] {
            // Lines not starting with the prefix are read and dropped, so a later call cannot see
            // them.
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return seen ? found : QString();
}

void PeerProcess::signal(int number) {
    // A process that is not running reports id 0, and kill(0, ...) would signal the test's whole
    // process group.
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), number);
}

void PeerProcess::kill() {
    // A process frozen with SIGSTOP is resumed first; waitForFinished then reaps it, waiting up to
    // 5 s.
    signal(SIGCONT);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace nettest

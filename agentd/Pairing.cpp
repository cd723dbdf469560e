/*
 * Runs pairing as one blocking exchange inside a local event loop. The dialer connects to the hub,
 * and each link that comes up prints the pairing code and sends a hello. The loop ends when the
 * hub answers with Welcome or when the deadline fires. Only after a Welcome, and only if the admin
 * then types y or yes, are the hub's URL and certificate fingerprint saved as the pin.
 */
#include "agentd/Pairing.h"
#include "agent/PairingCode.h"
#include "agent/Protocol.h"
#include "agent/net/HubDialer.h"
#include "agentd/AgentFiles.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

using namespace agent;

namespace {

constexpr int kDefaultPort = 47113;

} // namespace

QUrl hubUrlFrom(const QString& typed) {
    QUrl url(typed.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return {};
    if (url.port() == -1)
        url.setPort(kDefaultPort);
    url.setPath({});
    return url;
}

int pair(const PairingRequest& request, QTextStream& in, QTextStream& out) {
    QString error;
    const auto identity = net::Identity::loadOrCreate(request.stateFolder, request.pcId, &error);
    if (!identity) {
        out << error << Qt::endl;
        return 1;
    }
    net::HubDialer dialer(*identity, request.hub, {});
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

    QByteArray welcomedBy;
    QString shownCode;
    bool toldWaiting = false;
    QObject::connect(&dialer, &net::HubDialer::linkUp, &loop, [&](net::Link* link) {
        const QByteArray hub = link->peerFingerprint();
        const QString code = pairingCode(identity->fingerprint(), hub).value_or(QString());
        // A reconnect may reach a different hub certificate, so the code is printed again only
        // when it changes.
        if (code != shownCode) {
            shownCode = code;
            out << "Pairing code: " << code << "\n"
                << "In the till, open \"Add PC\", pick this computer and confirm the same code."
                << Qt::endl;
        }
        // The hub fingerprint is captured per link, so welcomedBy records the certificate of the
        // link that actually sent Welcome.
        QObject::connect(link, &net::Link::frameReceived, &loop, [&, hub](const QByteArray& frame) {
            const auto parsed = protocol::parse(frame);
            const auto* message = std::get_if<protocol::Message>(&parsed);
            if (message && std::holds_alternative<protocol::Welcome>(message->body)) {
                welcomedBy = hub;
                loop.quit();
            }
        });
        // The hello reports the PC as locked and idle, with the epoch stored in the state folder.
        link->send(protocol::write(
            {"pair1", protocol::Hello{request.pcId, protocol::AgentState::LockedIdle, 0,
                                      loadEpoch(request.stateFolder), 0}}));
    });
    // The waiting notice is printed once, however often the link drops.
    QObject::connect(&dialer, &net::HubDialer::linkDown, &loop, [&] {
        if (!toldWaiting)
            out << "Waiting for the till at " << request.hub.toString() << " ..." << Qt::endl;
        toldWaiting = true;
    });
    dialer.start();
    deadline.start(request.waitMs);
    loop.exec();
    dialer.stop();

    // welcomedBy is set only in the Welcome handler, so leaving it unset means the deadline fired
    // first.
    if (welcomedBy.isEmpty()) {
        out << "The till did not confirm this PC in time. Nothing was stored." << Qt::endl;
        return 1;
    }
    out << "Does the till show the same code? [y/N] " << Qt::flush;
    const QString answer = in.readLine().trimmed().toLower();
    // Anything other than y or yes, an empty line included, stores nothing.
    if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
        out << "Nothing was stored." << Qt::endl;
        return 1;
    }
    if (!saveHubPin(request.stateFolder, {request.hub, welcomedBy}, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    out << "Paired. Restart the agent to use it: systemctl restart quillmere-agentd" << Qt::endl;
    return 0;
}

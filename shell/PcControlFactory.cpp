/*
 * Builds the till's link to the café's PCs. It first loads or creates the till's identity in the
 * Agents folder. A shop whose data lives on a server then gets a started RemotePcControl pointed
 * at the configured hub; any other shop gets an AgentHub inside the till, listening on the
 * configured port. It returns nullptr when a server shop has no hub configured or when the
 * identity cannot be had.
 */
#include "shell/PcControlFactory.h"

#include "agent/net/Identity.h"
#include "hub/AgentHub.h"
#include "hub/RemotePcControl.h"
#include "store/AppConfig.h"

#include <QDir>
#include <QHostAddress>
#include <QUrl>
#include <QtDebug>

namespace pccontrol {

hub::PcControl* make(const AppConfig& config, const QString& dataFolder, QObject* parent) {
    const QString stateFolder = QDir(dataFolder).filePath(QStringLiteral("Agents"));
    // A non-empty server URL means the shop's data lives on a server; the PCs are then reached
    // through a separate hub.
    const bool onServer = !config.server.url.isEmpty();
    if (onServer && config.agentsHub.isEmpty())
        return nullptr; // no quillmere-hubd configured: the till works without PCs
    QString error;
    const auto identity = agent::net::Identity::loadOrCreate(
        stateFolder, QStringLiteral("Quillmere till %1").arg(config.tillName), &error);
    if (!identity) {
        qWarning("The café's PCs cannot be reached: %s", qPrintable(error));
        return nullptr;
    }
    if (onServer) {
        auto* remote = new hub::RemotePcControl(
            *identity, QUrl(config.agentsHub),
            QByteArray::fromHex(QString(config.agentsHubFingerprint).remove(':').toLatin1()),
            parent);
        remote->start();
        return remote;
    }
    hub::HubSettings settings;
    // Minutes are widened to 64 bits before multiplying: 5 gives 300000 ms.
    settings.graceMs = qint64(config.agentsGraceMinutes) * 60 * 1000;
    auto* agents = new hub::AgentHub(*identity, stateFolder, settings, parent);
    // A busy port leaves the desk without online PCs rather than the till without its books.
    if (!agents->listen(QHostAddress::Any, quint16(config.agentsPort)))
        qWarning("The café's PCs cannot dial in on port %d: %s", config.agentsPort,
                 qPrintable(agents->errorString()));
    // The hub is returned even when listen failed.
    return agents;
}

} // namespace pccontrol

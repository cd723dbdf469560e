#include "shell/PcControlFactory.h"

#include "store/AppConfig.h"

#include <QDir>

namespace pccontrol {

hub::PcControl* make(const AppConfig& config, const QString& dataFolder, QObject* parent) {
    const QString stateFolder = QDir(dataFolder).filePath(QStringLiteral("Agents"));
    // For the lead, once AgentHub is merged (a shop on the file only; a shop on a server reaches
    // quillmere-hubd beside it instead):
    //   auto* agents = new hub::AgentHub(<identity loadOrCreate(stateFolder)>, stateFolder,
    //                                    {config.agentsGraceMinutes, ...}, parent);
    //   agents->listen(QHostAddress::Any, quint16(config.agentsPort)); // on failure: a notice
    //   return agents;
    Q_UNUSED(config);
    Q_UNUSED(stateFolder);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace pccontrol

/*
 * Turns the till's settings into a backup plan. The shop file is always Main_Data.mdb in the
 * program folder. A relative backup folder is resolved against that folder, and an empty setting
 * means "Backups" beside the shop file.
 */
#include "backup/BackupPlan.h"

#include "backup/BackupFiles.h"
#include "store/AppConfig.h"

#include <QDir>

namespace backups {

Plan planFor(const QString& programDir, const AppConfig& config) {
    const QDir dir(programDir);
    const QString shopPath = dir.filePath(QStringLiteral("Main_Data.mdb"));
    const QString folder = config.backupFolder.isEmpty()
                               ? defaultFolder(shopPath)
                               : QDir::cleanPath(dir.absoluteFilePath(config.backupFolder));
    return {shopPath, config.databaseKey, folder, config.backupKeep};
}

std::chrono::milliseconds intervalOf(const AppConfig& config) {
    return std::chrono::hours(config.backupIntervalHours);
}

} // namespace backups

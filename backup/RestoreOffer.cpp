/*
 * Picks and installs a backup for a shop file that start-up refused. newest and
 * administratorPasswordFits open each backup read-only and turn any StoreError into "try the next"
 * or false, so a bad copy never throws out of them. replaceDamaged then moves the refused file
 * aside and puts the chosen backup in its place, moving things back if that fails.
 */
#include "backup/RestoreOffer.h"

#include "backup/BackupError.h"
#include "backup/Restore.h"
#include "store/Database.h"
#include "store/OnlineBackup.h"
#include "store/PasswordHash.h"
#include "store/StoreError.h"
#include "store/Users.h"

#include <QFile>

namespace backups {

std::optional<BackupFile> newest(const QString& folder, const QString& shopPath,
                                 const QString& key) {
    // The first file in list's order that opens, passes checkSound and holds at least one
    // administrator is returned; any other is passed over.
    for (const BackupFile& file : list(folder, shopPath)) {
        try {
            Database copy(file.path, key, Database::Mode::ReadOnly);
            onlinebackup::checkSound(copy);
            if (onlinebackup::contents(copy).administrators > 0)
                return file;
        } catch (const StoreError&) {
            // Damaged or under another key: the next older one may do.
        }
    }
    return std::nullopt;
}

bool administratorPasswordFits(const QString& backupPath, const QString& key,
                               const QString& typed) {
    try {
        Database copy(backupPath, key, Database::Mode::ReadOnly);
        const std::optional<UserRecord> administrator = users::findAdministrator(copy);
        return administrator && password::verify(administrator->Password, typed);
    } catch (const StoreError&) {
        return false;
    }
}

QString replaceDamaged(const QString& shopPath, const QString& backupPath, const QString& key) {
    const QString aside = asideName(shopPath);
    // Read before the move, so the backup put in place gets the permissions the refused file had.
    const QFileDevice::Permissions permissions = QFile::permissions(shopPath);
    moveAside(shopPath, aside);
    try {
        putInPlace(backupPath, shopPath, key);
        QFile::setPermissions(shopPath, permissions);
    } catch (const BackupError&) {
        for (const QString& companion : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::rename(aside + companion, shopPath + companion);
        throw;
    }
    return aside;
}

} // namespace backups

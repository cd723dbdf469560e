#pragma once

#include "backup/BackupFiles.h"

#include <QString>
#include <optional>

// Bringing a refused (damaged) shop file back from its newest good backup.
namespace backups {

// The newest backup of `shopPath` in `folder` that opens with `key`, checks out sound and has an
// administrator to log in as.
std::optional<BackupFile> newest(const QString& folder, const QString& shopPath,
                                 const QString& key);

// True when `typed` is the password of the administrator stored in the backup itself: whoever
// restores it must be able to log in to it.
bool administratorPasswordFits(const QString& backupPath, const QString& key, const QString& typed);

// Keeps the refused file (and its log and index files) aside under a new name, then puts the
// backup in its place. Returns where the refused file went. Throws BackupError with everything
// moved back where it was when the backup cannot be put in place.
QString replaceDamaged(const QString& shopPath, const QString& backupPath, const QString& key);

} // namespace backups

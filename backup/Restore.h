#pragma once

#include <QString>

// Putting a backup in place of the shop file.
namespace backups {

// Copies the backup beside the shop file under a working name, syncs it and checks that it opens
// with `key`, then renames it over the shop file and syncs the folder. The replaced file's own
// empty log and index files go first: they would otherwise be read as part of the new file.
// Nothing may have the shop file open. Throws BackupError with the shop file as it was.
void putInPlace(const QString& backupPath, const QString& shopPath, const QString& key);

// The name a refused shop file is kept under: "Main_Data.mdb.damaged-2026-12-13-0105", with
// " (2)" and on while the name is taken.
QString asideName(const QString& shopPath);
// Moves the shop file and its log and index files to `asidePath` (and "-wal", "-shm" beside it),
// never removing a byte of them. Throws BackupError, moving back what it moved, when it cannot.
void moveAside(const QString& shopPath, const QString& asidePath);

} // namespace backups

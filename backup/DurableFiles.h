#pragma once

#include <QString>

// Files that must survive a power cut once written: their bytes and their names on the disk.
namespace durable {

// Throws BackupError when the file's bytes cannot be forced to the disk.
void syncFile(const QString& path);
// Renames `from` over `to` in one step, then makes the folder's new entry lasting. Throws
// BackupError when it cannot; `to` is then unchanged.
void renameOver(const QString& from, const QString& to);
// Copies `from` to the new file `to` and forces it to the disk; removes `to` on failure.
void copyFile(const QString& from, const QString& to);

} // namespace durable

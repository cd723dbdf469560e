#pragma once

#include <QString>

// Whether the till may write its shop file: the file itself, and its folder, where the database
// keeps its write-ahead log and the till its lock. Asked before the file is opened, so a
// read-only shop is refused at start rather than at the first save.
namespace shopaccess {

enum class Access { Writable, Missing, FileReadOnly, FolderReadOnly };

Access check(const QString& databasePath);

// What the owner reads when the shop cannot be written: which file or folder, and what to do.
QString readOnlyText(Access access, const QString& databasePath);

} // namespace shopaccess

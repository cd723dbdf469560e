#pragma once

#include <QString>

class Database;

// A copy of the whole shop file, written beside it before its schema changes.
namespace shopcopy {

// "Main_Data.mdb.before-v1" for a change to version 1; " (2)", " (3)", ... added while an
// earlier copy holds the name, so no copy is ever replaced.
QString freePath(const QString& databasePath, int version);

// Copies every committed row of `db` (the write-ahead log included) into a new file beside it,
// keyed and guarded like the original, and returns its path. Throws StoreError when it cannot;
// no partial copy is left behind.
QString writeBeside(Database& db, int version);

} // namespace shopcopy

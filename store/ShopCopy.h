#pragma once

#include <QString>

class Database;

// A copy of the whole shop file, written beside it before its schema changes.
namespace shopcopy {

// "Main_Data.mdb.before-v1" for a change to version 1; " (2)", " (3)", ... added while an
// earlier copy holds the name, so no copy is ever replaced.
QString freePath(const QString& databasePath, int version);

// Copies the file with every committed row (the write-ahead log's included) to a new file
// beside it, with the same key and permissions, and returns its path. Throws StoreError when it
// cannot, for instance while another program holds the file open; no partial copy is left.
QString writeBeside(Database& db, int version);

} // namespace shopcopy

#include "store/ShopCopy.h"

#include "store/Database.h"
#include "store/Sqlite.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace shopcopy {

QString freePath(const QString& databasePath, int version) {
    const QString base = databasePath + QStringLiteral(".before-v%1").arg(version);
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(" (%1)").arg(n);
    return path;
}

namespace {
// Moves every committed page from the write-ahead log into the file and empties the log.
void checkpoint(Database& db) {
    Statement checkpoint(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (checkpoint.next() && checkpoint.integer(0) != 0)
        throw StoreError("another program is using the file");
}

// Read through the connection's own file handle: opening and closing a second handle on the
// file would drop the locks SQLite holds on it. The bytes come as they lie on disk, encrypted.
// QSaveFile writes under a working name, syncs, and renames only once all is written.
void copyBytes(Database& db, const QString& to) {
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw StoreError("cannot read the file");
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw StoreError("cannot write the copy: " + target.errorString().toStdString());
    // The copy holds every bill: no one may read it who may not read the original.
    target.setPermissions(QFile::permissions(db.path()));
    constexpr sqlite3_int64 kChunk = 4 << 20;
    QByteArray chunk;
    for (sqlite3_int64 offset = 0; offset < size; offset += kChunk) {
        chunk.resize(int(std::min(kChunk, size - offset)));
        if (file->pMethods->xRead(file, chunk.data(), int(chunk.size()), offset) != SQLITE_OK)
            throw StoreError("cannot read the file");
        if (target.write(chunk) != chunk.size())
            throw StoreError("cannot write the copy: " + target.errorString().toStdString());
    }
    if (!target.commit())
        throw StoreError("cannot write the copy: " + target.errorString().toStdString());
}
} // namespace

// The encrypted pages are copied as they lie, which is many times quicker than decrypting and
// encrypting each through SQLite's backup.
QString writeBeside(Database& db, int version) {
    checkpoint(db);
    // Held until the copy is done: no one can add to the log, so nothing moves into the file.
    Transaction hold(db);
    if (QFileInfo(db.path() + QStringLiteral("-wal")).size() > 0)
        throw StoreError("another program changed the file while it was being copied");
    const QString path = freePath(db.path(), version);
    copyBytes(db, path);
    return path;
}

} // namespace shopcopy

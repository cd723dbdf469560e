#include "store/ShopCopy.h"

#include "store/Database.h"
#include "store/Sqlite.h"
#include "store/StoreError.h"

#include <QFile>

namespace shopcopy {

QString freePath(const QString& databasePath, int version) {
    const QString base = databasePath + QStringLiteral(".before-v%1").arg(version);
    QString path = base;
    for (int n = 2; QFile::exists(path) || QFile::exists(path + QStringLiteral(".partial")); ++n)
        path = base + QStringLiteral(" (%1)").arg(n);
    return path;
}

namespace {
void removeLeftovers(const QString& partial) {
    for (const QString& file : {partial, partial + QStringLiteral("-journal")})
        QFile::remove(file);
}

// SQLite's online backup reads through the source's own connection, so pages still in the
// write-ahead log are copied too, and the copy is one consistent moment of the file.
void backup(Database& source, Database& target) {
    sqlite3_backup* copy = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!copy)
        throw StoreError(std::string("cannot start the copy: ") + sqlite3_errmsg(target.handle()));
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw StoreError(std::string("cannot copy the file: ") + sqlite3_errstr(stepped), stepped);
}
} // namespace

QString writeBeside(Database& db, int version) {
    const QString path = freePath(db.path(), version);
    // Written under a working name and renamed once complete, so the copy's name never points
    // at half a file.
    const QString partial = path + QStringLiteral(".partial");
    removeLeftovers(partial);
    try {
        backup(db, *db.createKeyedAlike(partial));
        // The copy holds every bill: no one may read it who may not read the original.
        QFile::setPermissions(partial, QFile::permissions(db.path()));
        if (!QFile::rename(partial, path))
            throw StoreError("cannot name the copy " + path.toStdString());
    } catch (...) {
        removeLeftovers(partial);
        throw;
    }
    return path;
}

} // namespace shopcopy

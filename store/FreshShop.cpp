/*
 * Makes a new keyed shop file in a folder that must already exist. It checks the folder and the
 * file, picks the key, creates the file and its schema, and on a StoreError deletes the half-made
 * file before rethrowing.
 */
#include "store/FreshShop.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/ShopKey.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>

namespace freshshop {

QString makeInFolder(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        throw StoreError(QStringLiteral("no such folder: %1")
                             .arg(QDir::toNativeSeparators(folder))
                             .toStdString());
    const QString path = dir.filePath(QStringLiteral("Main_Data.mdb"));
    if (QFile::exists(path))
        throw StoreError(QStringLiteral("%1 exists already; not overwritten")
                             .arg(QDir::toNativeSeparators(path))
                             .toStdString());
    QString key = qEnvironmentVariable("QUILLMERE_DB_KEY");
    try {
        if (key.isEmpty())
            key = shopkey::ensureInFolder(dir.path());
        // The connection closes at the end of the try block, before the path is returned.
        Database db(path, key, Database::Mode::CreateNew);
        schema::createFresh(db);
    } catch (const StoreError&) {
        // Safe to delete here: the file was checked to be absent before this call made it.
        QFile::remove(path);
        throw;
    }
    return path;
}

} // namespace freshshop

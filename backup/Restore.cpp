#include "backup/Restore.h"

#include "backup/BackupError.h"
#include "backup/BackupFiles.h"
#include "backup/BackupWriter.h"
#include "backup/DurableFiles.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/OnlineBackup.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>

namespace backups {

namespace {
const QStringList kCompanions = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

// The working copy goes unless it took the shop file's place.
struct WorkingCopy {
    QString path;
    bool placed = false;
    ~WorkingCopy() {
        if (!placed)
            QFile::remove(path);
    }
};
} // namespace

void putInPlace(const QString& backupPath, const QString& shopPath, const QString& key) {
    const QMutexLocker hold(&fileLock());
    const QString log = shopPath + QStringLiteral("-wal");
    // A backup's connection open while the till closed its own leaves the log behind; with the
    // lock held none is open now, so the last connection's close moves the log into the file.
    if (QFileInfo(log).size() > 0) {
        try {
            Database last(shopPath, key);
        } catch (const StoreError&) {
        }
    }
    if (QFileInfo(log).size() > 0)
        throw BackupError("the shop file is still open in another program");
    WorkingCopy working{workingName(shopPath)};
    QFile::remove(working.path);
    durable::copyFile(backupPath, working.path);
    // With the shop file moved aside there is nothing to copy from: the backup's own are the
    // shop's as they were.
    QFile::setPermissions(working.path,
                          QFile::permissions(QFileInfo::exists(shopPath) ? shopPath : backupPath));
    try {
        Database check(working.path, key, Database::Mode::ReadOnly);
        onlinebackup::checkSound(check);
    } catch (const StoreError& error) {
        throw BackupError(std::string("the backup does not open with the shop's key: ") +
                          error.what());
    }
    for (const QString& companion : {log, shopPath + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            throw BackupError("cannot remove " + companion.toStdString());
    }
    durable::renameOver(working.path, shopPath);
    working.placed = true;
}

QString asideName(const QString& shopPath) {
    const QString base = shopPath + QStringLiteral(".damaged-") +
                         Clock::current().now().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    QString path = base;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral("-wal"));
         ++n)
        path = base + QStringLiteral(" (%1)").arg(n);
    return path;
}

void moveAside(const QString& shopPath, const QString& asidePath) {
    QStringList moved;
    for (const QString& companion : kCompanions) {
        if (!QFileInfo::exists(shopPath + companion))
            continue;
        try {
            durable::renameOver(shopPath + companion, asidePath + companion);
            moved.append(companion);
        } catch (const BackupError&) {
            for (const QString& back : moved)
                QFile::rename(asidePath + back, shopPath + back);
            throw;
        }
    }
}

} // namespace backups

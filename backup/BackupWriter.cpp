/*
 * Writes one backup while holding the process-wide file lock. The shop file is copied through a
 * read-only connection into a working file, which gets the shop file's permissions and is synced,
 * reopened and checked. Only then is it renamed to its final name and older backups pruned.
 * WorkingFile ties the working file's removal to scope, so a throw before the rename leaves no
 * partial file.
 */
#include "backup/BackupWriter.h"

#include "backup/BackupError.h"
#include "backup/BackupFiles.h"
#include "backup/DurableFiles.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace backups {

namespace {
// Removes the working file unless the backup got its name.
class WorkingFile {
public:
    // Any stale file under the working name is removed before the copy writes there.
    explicit WorkingFile(QString path) : path_(std::move(path)) { QFile::remove(path_); }
    ~WorkingFile() {
        if (!named_)
            QFile::remove(path_);
    }
    const QString& path() const { return path_; }
    void named() { named_ = true; }

private:
    QString path_;
    bool named_ = false;
};

// A store error during the check is rethrown as BackupError, the one error type write's callers
// catch.
onlinebackup::Contents checkCopy(const QString& path, const QString& key) {
    try {
        Database copy(path, key, Database::Mode::ReadOnly);
        onlinebackup::checkSound(copy);
        return onlinebackup::contents(copy);
    } catch (const StoreError& error) {
        throw BackupError(std::string("the new backup did not check out: ") + error.what());
    }
}
} // namespace

QMutex& fileLock() {
    // A function-local static is built once on first use, even when several threads call at the
    // same time.
    static QMutex lock;
    return lock;
}

Written write(const Plan& plan, const onlinebackup::Progress& progress) {
    const QMutexLocker hold(&fileLock());
    if (!QDir().mkpath(plan.folder))
        throw BackupError("cannot make the folder " + plan.folder.toStdString());
    const QString target = freeName(plan.folder, plan.shopPath, Clock::current().now());
    WorkingFile working(workingName(target));
    try {
        Database source(plan.shopPath, plan.key, Database::Mode::ReadOnly);
        onlinebackup::copy(source, working.path(), plan.key, progress, plan.pagesPerStep);
    } catch (const StoreError& error) {
        throw BackupError(std::string("cannot copy the shop file: ") + error.what());
    }
    // The backup holds every bill: no one may read it who may not read the shop file.
    QFile::setPermissions(working.path(), QFile::permissions(plan.shopPath));
    durable::syncFile(working.path());
    // Checked before it takes a backup's name, so a name in the list always means a sound copy.
    Written written{target, checkCopy(working.path(), plan.key), {}};
    durable::renameOver(working.path(), target);
    working.named();
    written.notRemoved = prune(plan.folder, plan.shopPath, plan.keep);
    return written;
}

BackupInfo inspect(const QString& path, const QDateTime& taken, const QString& key) {
    BackupInfo info{path, taken, QFileInfo(path).size(), 0, std::nullopt, {}};
    try {
        Database copy(path, key, Database::Mode::ReadOnly);
        const onlinebackup::Contents contents = onlinebackup::contents(copy);
        info.bills = contents.bills;
        info.lastBillNo = contents.lastBillNo;
        // A copy with no administrators still opens and counts its bills, but it is marked as a
        // problem because nobody could log in after restoring it.
        if (contents.administrators == 0)
            info.problem = QStringLiteral("taken before the shop was set up");
    } catch (const StoreError& error) {
        info.problem = QString::fromUtf8(error.what());
    }
    return info;
}

} // namespace backups

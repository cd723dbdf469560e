#pragma once

#include "store/OnlineBackup.h"

#include <QDateTime>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>

// Writing one backup of the shop file: a checked, encrypted copy holding every committed bill.
namespace backups {

// What to back up, with which key, where to, and how many backups to keep there.
struct Plan {
    QString shopPath;
    QString key;
    QString folder;
    int keep = 14;
    // About a megabyte of 1 KiB pages between two progress reports.
    int pagesPerStep = 1024;
};

struct Written {
    QString path;
    onlinebackup::Contents contents;
    // Older backups that should have gone but could not be removed.
    QStringList notRemoved;
};

// What the list of backups shows of one; `problem` is set when it cannot be read with the key.
struct BackupInfo {
    QString path;
    QDateTime taken;
    qint64 size = 0;
    qint64 bills = 0;
    std::optional<qint64> lastBillNo;
    // Why it cannot be restored (it does not open with the key, or nobody could log in to it);
    // empty when it can.
    QString problem;
};

// Copies the shop file through its own connection into a working file in `folder` (made when
// missing), syncs it, opens and checks it with the key, then renames it to its backup name and
// syncs the folder; only then are the backups beyond the newest `keep` removed. Throws
// BackupError, leaving every earlier backup, when any of it fails or `progress` abandons it.
Written write(const Plan& plan, const onlinebackup::Progress& progress = {});

// Reads what a backup holds through a read-only connection keyed with `key`.
BackupInfo inspect(const QString& path, const QDateTime& taken, const QString& key);

// Held while a backup is written or the shop file is replaced: one at a time in the process.
QMutex& fileLock();

} // namespace backups

Q_DECLARE_METATYPE(backups::Written)
Q_DECLARE_METATYPE(backups::BackupInfo)

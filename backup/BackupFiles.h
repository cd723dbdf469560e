#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The backups of a shop file in a folder: named after the shop file and the moment they were
// taken ("Main_Data-2026-12-13-010512.mdb"), so they sort by time and never mix with another
// shop's.
namespace backups {

struct BackupFile {
    QString path;
    QDateTime taken;
};

// "Backups" beside the shop file.
QString defaultFolder(const QString& shopPath);
// A name no file in `folder` holds yet, for a backup of `shopPath` taken at `at`.
QString freeName(const QString& folder, const QString& shopPath, const QDateTime& at);
// The name a backup is written under until it is complete and checked; never a backup's name.
QString workingName(const QString& finalPath);
// The backups of `shopPath` in `folder`, newest first.
QList<BackupFile> list(const QString& folder, const QString& shopPath);
// Removes all but the newest `keep` backups, and working files a stopped backup left; returns
// what it could not remove.
QStringList prune(const QString& folder, const QString& shopPath, int keep);

} // namespace backups

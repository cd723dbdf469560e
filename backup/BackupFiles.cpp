/*
 * Names, finds and prunes a shop file's backups by file name alone. A backup is
 * "<stem>-<yyyy-MM-dd-HHmmss>[-n]<suffix>", and one still being written carries a leading dot and
 * ".part". freeName picks the first name free in both forms, list parses names back into times,
 * and prune removes all but the newest `keep` and any leftover working files.
 */
#include "backup/BackupFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace backups {

namespace {
const QString kStampFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
const QString kWorkingSuffix = QStringLiteral(".part");

QString stemOf(const QString& shopPath) {
    return QFileInfo(shopPath).completeBaseName();
}

QString suffixOf(const QString& shopPath) {
    const QString suffix = QFileInfo(shopPath).suffix();
    // A shop file with no suffix gives an empty string rather than a lone dot, so "Main_Data"
    // backs up to "Main_Data-<time>" with no trailing dot.
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// Stem, time, an optional "-2", "-3" for backups taken within the same second, and the suffix.
QRegularExpression namePattern(const QString& shopPath) {
    return QRegularExpression(QStringLiteral("^%1-(\\d{4}-\\d\\d-\\d\\d-\\d{6})(?:-(\\d+))?%2$")
                                  .arg(QRegularExpression::escape(stemOf(shopPath)),
                                       QRegularExpression::escape(suffixOf(shopPath))));
}
} // namespace

QString defaultFolder(const QString& shopPath) {
    return QFileInfo(shopPath).dir().filePath(QStringLiteral("Backups"));
}

QString freeName(const QString& folder, const QString& shopPath, const QDateTime& at) {
    const QString base = stemOf(shopPath) + QLatin1Char('-') + at.toString(kStampFormat);
    const QDir dir(folder);
    QString path = dir.filePath(base + suffixOf(shopPath));
    // Clashes within the same second count up from 2. If "Main_Data-2026-12-13-010512.mdb" or its
    // working file exists, the next try is "...-010512-2.mdb", then "-3". The working name is
    // checked too, so a backup still being written keeps its name.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(workingName(path)); ++n)
        path = dir.filePath(base + QStringLiteral("-%1").arg(n) + suffixOf(shopPath));
    return path;
}

QString workingName(const QString& finalPath) {
    const QFileInfo info(finalPath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + kWorkingSuffix);
}

QList<BackupFile> list(const QString& folder, const QString& shopPath) {
    const QRegularExpression pattern = namePattern(shopPath);
    struct Found {
        BackupFile file;
        int n;
    };
    QList<Found> found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime taken = QDateTime::fromString(match.captured(1), kStampFormat);
        if (!taken.isValid())
            continue;
        // A name without a counter is the first of its second, so it ranks as 1, below "-2" and
        // "-3".
        const int n = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        found.append({{dir.filePath(name), taken}, n});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Newest time first; within one second, the higher counter (taken later) comes first.
        return a.file.taken != b.file.taken ? a.file.taken > b.file.taken : a.n > b.n;
    });
    QList<BackupFile> result;
    for (const Found& each : found)
        result.append(each.file);
    return result;
}

QStringList prune(const QString& folder, const QString& shopPath, int keep) {
    QStringList left;
    const QList<BackupFile> all = list(folder, shopPath);
    // Keep is raised to at least 1, so a zero or negative setting never removes the newest backup.
    for (qsizetype i = std::max(keep, 1); i < all.size(); ++i) {
        if (!QFile::remove(all[i].path))
            left.append(all[i].path);
    }
    const QDir dir(folder);
    const QString working =
        QLatin1Char('.') + stemOf(shopPath) + QStringLiteral("-*") + kWorkingSuffix;
    for (const QString& name : dir.entryList({working}, QDir::Files | QDir::Hidden)) {
        if (!QFile::remove(dir.filePath(name)))
            left.append(dir.filePath(name));
    }
    return left;
}

} // namespace backups

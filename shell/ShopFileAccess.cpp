/*
 * Checks, before the shop file is opened, whether the file exists and whether both it and its
 * folder can be written, and words the message for the read-only cases. check tests in a fixed
 * order, so only the first failure found is reported.
 */
#include "shell/ShopFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace shopaccess {

namespace {
// access() rather than the permission bits: it also answers for read-only disks and mounts.
bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}
} // namespace

Access check(const QString& databasePath) {
    const QFileInfo file(databasePath);
    // isFile is false for a directory as well as for a missing path, so both give Missing.
    if (!file.isFile())
        return Access::Missing;
    if (!writable(databasePath))
        return Access::FileReadOnly;
    // A writable file in a read-only folder still fails here.
    if (!writable(file.absolutePath()))
        return Access::FolderReadOnly;
    return Access::Writable;
}

QString readOnlyText(Access access, const QString& databasePath) {
    // Every access other than FolderReadOnly shows the file's own path.
    const bool folder = access == Access::FolderReadOnly;
    const QString shown =
        QDir::toNativeSeparators(folder ? QFileInfo(databasePath).absolutePath()
                                        : QFileInfo(databasePath).absoluteFilePath());
    return QStringLiteral("Quillmere cannot write to the shop's %1, so it could not save any "
                          "bill:\n\n%2\n\nMake the %1 writable for the account that runs the "
                          "till (or move the shop to a folder that can be written), then start "
                          "Quillmere again. Nothing has been changed.")
        .arg(folder ? QStringLiteral("folder") : QStringLiteral("file"), shown);
}

} // namespace shopaccess

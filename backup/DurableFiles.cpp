/*
 * Wraps the POSIX calls that make a write last across a power cut. A file's bytes are kept with
 * fsync on an open descriptor, and its name with a rename followed by fsync of the folder.
 * Failures become BackupError carrying the path and the strerror text.
 */
#include "backup/DurableFiles.h"

#include "backup/BackupError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace durable {

namespace {
std::string reason(const char* what, const QString& path) {
    return std::string(what) + " " + path.toStdString() + ": " + std::strerror(errno);
}

void syncPath(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw BackupError(reason("cannot open", path));
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, so fsync's error is saved and put back before reason reads it.
    const int syncError = errno;
    ::close(fd);
    errno = syncError;
    if (!synced)
        throw BackupError(reason("cannot write to the disk", path));
}
} // namespace

void syncFile(const QString& path) {
    syncPath(path, O_RDONLY);
}

void renameOver(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::rename(source.constData(), target.constData()) != 0)
        throw BackupError(reason("cannot rename to", to));
    // A rename only lasts once the folder entry itself is synced, so the folder is opened as a
    // directory and synced.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void copyFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw BackupError("cannot read " + from.toStdString() + ": " +
                          source.errorString().toStdString());
    QFile target(to);
    // NewOnly makes the open fail when `to` already exists, so the removal on failure never
    // deletes a file this call did not create.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw BackupError("cannot write " + to.toStdString() + ": " +
                          target.errorString().toStdString());
    // The new file starts readable and writable by its owner only.
    target.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    constexpr qint64 kChunk = 4 << 20;
    bool written = true;
    while (written && !source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // An empty read before the end counts as a failure, as does a short write, and either one
        // stops the loop.
        written = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    written = written && target.flush() && ::fsync(target.handle()) == 0;
    const std::string problem = target.errorString().toStdString();
    target.close();
    if (!written) {
        QFile::remove(to);
        throw BackupError("cannot write " + to.toStdString() + ": " + problem);
    }
}

} // namespace durable

#include "shell/TillLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The lock file's inode is the lock. A holder removes the file as it ends; a till that opened the
// old file just before that finds it gone from the folder after locking, and starts over.
bool stillInFolder(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

QString TillLock::lockPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

std::unique_ptr<TillLock> TillLock::tryTake(const QString& databasePath, Outcome& outcome) {
    const QString path = lockPathFor(databasePath);
    const QByteArray file = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Readable by every account, so another user's till can test it.
        int fd = open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            fd = open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            outcome = Outcome::CannotCreate;
            return nullptr;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            close(fd);
            outcome = held ? Outcome::HeldElsewhere : Outcome::CannotCreate;
            return nullptr;
        }
        if (stillInFolder(fd, file)) {
            outcome = Outcome::Taken;
            return std::unique_ptr<TillLock>(new TillLock(path, fd));
        }
        close(fd);
    }
    outcome = Outcome::HeldElsewhere;
    return nullptr;
}

TillLock::TillLock(QString path, int fd) : path_(std::move(path)), fd_(fd) {}

TillLock::~TillLock() {
    QFile::remove(path_);
    close(fd_);
}

#pragma once

#include <QString>
#include <memory>

// One till per shop file: an exclusive lock on a file beside the shop's ("Main_Data.mdb.lock"),
// held for the whole run. The lock belongs to the open file, not to the user or session, so a
// copy started by any account on this machine finds it; the system drops it when the process
// ends however it ends, so a till killed mid-run never blocks the next start.
class TillLock {
public:
    enum class Outcome { Taken, HeldElsewhere, CannotCreate };

    // Tries once, without waiting. Only Taken gives a lock.
    static std::unique_ptr<TillLock> tryTake(const QString& databasePath, Outcome& outcome);
    static QString lockPathFor(const QString& databasePath);

    // Removes the lock file, then lets go of the lock.
    ~TillLock();
    TillLock(const TillLock&) = delete;
    TillLock& operator=(const TillLock&) = delete;

private:
    TillLock(QString path, int fd);

    QString path_;
    int fd_;
};

#pragma once

#include <QString>
#include <memory>

class Database;
class QLockFile;

// The program's entry procedure: one copy only, open the store, cache the settings, show the
// first window. Keeps the lock and the connection for the whole run.
class StartUp {
public:
    // programDir holds Main_Data.mdb; lockPath is the per-user single-copy lock.
    StartUp(QString programDir, QString lockPath);
    ~StartUp();

    // False when the program ended here (after its message); true once a window is shown.
    bool Main();

    static QString defaultLockPath();

private:
    QString programDir_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<Database> db_;
};

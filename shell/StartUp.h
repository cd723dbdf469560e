#pragma once

#include "store/Migrations.h"

#include <QString>
#include <memory>
#include <vector>

class Database;
class QLockFile;

// The program's entry procedure: one copy only, open the store, bring its schema up to date,
// cache the settings, show the first window. Keeps the lock and the connection for the whole run.
class StartUp {
public:
    // programDir holds Main_Data.mdb; lockPath is the per-user single-copy lock; `steps` are the
    // schema migrations.
    StartUp(QString programDir, QString lockPath,
            std::vector<migrations::Step> steps = migrations::shopSteps());
    ~StartUp();

    // False when the program ended here (after its message); true once a window is shown.
    bool Main();

    static QString defaultLockPath();

private:
    bool refuseNewerFile(int fileVersion);
    bool upgrade();
    void stop(const QString& message);

    QString programDir_;
    QString lockPath_;
    std::vector<migrations::Step> steps_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<Database> db_;
};

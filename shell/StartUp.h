#pragma once

#include "store/Migrations.h"
#include "store/ServerAddress.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class BackgroundCheck;
class Database;
class QObject;
class TillLock;

// The program's entry procedure: one till per shop file, open the store, bring its schema up to
// date, cache the settings, show the first window. Keeps the lock and the connection for the whole
// run. A shop on a server is shared by every till pointed at it.
class StartUp {
public:
    // programDir holds Main_Data.mdb; `steps` are the schema migrations.
    explicit StartUp(QString programDir,
                     std::vector<migrations::Step> steps = migrations::shopSteps());
    ~StartUp();

    // False when the program ended here (after its message); true once a window is shown.
    bool Main();

    QString databasePath() const;

    // What start-up found of the shop file. Checking: opened and in use while every page is read
    // on a worker thread (after the first window shows). Damaged: the file (databasePath()) is
    // spoilt; it was refused with the #0002 message and neither it nor its log was written.
    // Unusable: missing, wrongly keyed or not a shop file. Damaged can follow Checking at any
    // time during the run.
    enum class FileState { NotOpened, Checking, Sound, Damaged, Unusable };
    FileState fileState() const { return fileState_; }

    // Called once with the file's path when the file is refused as damaged: after the #0002
    // message, before the program ends, while this till still holds the file's lock and its
    // windows are hidden. The place to offer a restore; the damaged file must be kept.
    void setDamagedFileHandler(std::function<void(const QString& databasePath)> handler);

private:
    // The shop on a PostgreSQL server: no file to lock, check or back up here.
    bool startOnServer(const ServerAddress& server);
    bool takeTillLock();
    bool showFirstWindow();
    bool showFirstWindow(const QString& key);
    bool refuseNewerFile(int fileVersion);
    bool upgrade();
    void startBackgroundCheck(const QString& key);
    void refuseDamagedFile(bool windowsOpen);
    void refuseUnusableFile();
    void stop(const QString& message);

    QString programDir_;
    std::vector<migrations::Step> steps_;
    std::unique_ptr<TillLock> lock_;
    std::unique_ptr<Database> db_;
    FileState fileState_ = FileState::NotOpened;
    std::unique_ptr<QObject> checkContext_;
    std::unique_ptr<BackgroundCheck> check_;
    std::function<void(const QString&)> damagedFileHandler_;
};

#include "shell/StartUp.h"

#include "shell/AppExit.h"
#include "shell/LiveDesk.h"
#include "shell/MessageBoxes.h"
#include "shell/ShopFileAccess.h"
#include "shell/TillLock.h"
#include "shell/frmFirst.h"
#include "shell/frmSplash.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/IntegrityCheck.h"
#include "store/PgConnect.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/Settings.h"
#include "store/ShopCopy.h"
#include "store/ShopSettings.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <exception>

using MessageBoxes::Icon;

namespace {
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString newerFileText(const QString& path, int fileVersion, int newest) {
    return QStringLiteral("This shop file was made by a newer version of Quillmere, so this "
                          "version cannot open it.\n\n%1\n\nIts format is version %2; this "
                          "Quillmere reads formats up to version %3. Start the newer Quillmere "
                          "instead. The file has not been changed.")
        .arg(shown(path), QString::number(fileVersion), QString::number(newest));
}

QString copyFailedText(const QString& path, const StoreError& error) {
    return QStringLiteral("Quillmere must update the shop file for this version, but it could "
                          "not first write a copy of it. The file has not been changed.\n\n%1\n\n"
                          "Close any other program that has the file open, make sure there is "
                          "room on the disk and that the folder can be written to, then start "
                          "Quillmere again.\n(%2)")
        .arg(shown(path), QString::fromUtf8(error.what()));
}

QString upgradeFailedText(const QString& path, const QString& copy, const StoreError& error) {
    return QStringLiteral("Quillmere could not update the shop file for this version. The update "
                          "was undone: the file is exactly as it was.\n\n%1\n\nA copy written "
                          "before the update is at:\n%2\n\nContact Brackwell Lab Support "
                          "Center for more information.\n(%3)")
        .arg(shown(path), shown(copy), QString::fromUtf8(error.what()));
}
QString serverRefusedText(const ServerAddress& server, const StoreError& error) {
    const QString place = pgconnect::placeOf(server.url);
    const QString detail = QString::fromUtf8(error.what());
    switch (error.cause()) {
    case StoreError::Cause::LoginRefused:
        return QStringLiteral("The shop's database server at %1 refused Quillmere's login.\n\n"
                              "Check the user name in the server address ([Database] Url in "
                              "Quillmere.ini) and its password ([Database] Password, or the "
                              "user's .pgpass file), then start Quillmere again.\n(%2)")
            .arg(place, detail);
    case StoreError::Cause::ServerUnreachable:
    case StoreError::Cause::ConnectionLost:
        return QStringLiteral("Quillmere cannot reach the shop's database server at %1.\n\n"
                              "Check that the server is running and that this PC can reach it "
                              "over the network, then start Quillmere again.\n(%2)")
            .arg(place, detail);
    default:
        break;
    }
    if (error.sqlState() == "QM001")
        return QStringLiteral("The shop's database at %1 cannot be used as it is: %2.")
            .arg(place, detail);
    // Undefined table: the database is there, the shop is not.
    if (error.sqlState() == "42P01")
        return QStringLiteral("The database %1 holds no Quillmere shop.\n\nMake one there with "
                              "\"quillmere-newdb --url\", or move a shop file into it with "
                              "\"quillmere-migrate FILE URL\", then start Quillmere again.")
            .arg(place);
    return QStringLiteral("Quillmere could not open the shop on the database server at %1.\n\n"
                          "Contact Brackwell Lab Support Center for more information.\n(%2)")
        .arg(place, detail);
}

QString otherServerVersionText(const ServerAddress& server, int version, int newest) {
    return QStringLiteral("The shop on the database server at %1 has format version %2; this "
                          "Quillmere works with version %3. Start the Quillmere that matches "
                          "the shop on every till. Nothing has been changed.")
        .arg(pgconnect::placeOf(server.url), QString::number(version), QString::number(newest));
}
} // namespace

StartUp::StartUp(QString programDir, std::vector<migrations::Step> steps)
    : programDir_(std::move(programDir)), steps_(std::move(steps)) {}

// The check ends first; the connection closes before the lock goes, keeping every byte of a file
// not yet proved sound.
StartUp::~StartUp() {
    check_.reset();
    if (db_ && fileState_ != FileState::Sound)
        db_->closeUntouched();
    db_.reset();
}

QString StartUp::databasePath() const {
    return QDir(programDir_).filePath(QStringLiteral("Main_Data.mdb"));
}

bool StartUp::Main() {
    const AppConfig config = AppConfig::load(programDir_);
    if (config.server.isSet())
        return startOnServer(config.server);
    const shopaccess::Access access = shopaccess::check(databasePath());
    if (access == shopaccess::Access::FileReadOnly ||
        access == shopaccess::Access::FolderReadOnly) {
        stop(shopaccess::readOnlyText(access, databasePath()));
        return false;
    }
    if (!takeTillLock())
        return false;

    try {
        if (!lock_)
            throw StoreError("cannot create the lock beside the shop file");
        fileState_ = FileState::Checking;
        db_ = std::make_unique<Database>(databasePath(), config.databaseKey);
        // A newer program may have changed what the checks below look for.
        const int fileVersion = migrations::fileVersion(*db_);
        if (fileVersion > migrations::newestVersion(steps_))
            return refuseNewerFile(fileVersion);
        schema::verify(*db_);
        if (fileVersion < migrations::newestVersion(steps_) && !upgrade())
            return false;
        // Only a file that proved sound is switched to its durable journal. Reading every page
        // takes seconds on a big shop, so that check runs once the window is up; until it passes
        // nothing is moved from the log into the file.
        db_->enableDurableWrites();
        if (fileState_ != FileState::Sound) {
            integrity::holdCheckpoints(*db_);
            startBackgroundCheck(config.databaseKey);
        }
        return showFirstWindow();
    } catch (const StoreError& error) {
        if (integrity::showsDamage(error, databasePath(), config.databaseKey)) {
            refuseDamagedFile(false);
            return false;
        }
        refuseUnusableFile();
        return false;
    } catch (const std::exception&) {
        refuseUnusableFile();
        return false;
    }
}

// False, after saying so, when another copy of the till holds the lock: one till per folder. A
// lock that cannot be made leaves lock_ empty.
bool StartUp::takeTillLock() {
    TillLock::Outcome outcome;
    lock_ = TillLock::tryTake(databasePath(), outcome);
    if (outcome != TillLock::Outcome::HeldElsewhere)
        return true;
    MessageBoxes::show(nullptr, Icon::Exclamation,
                       QStringLiteral("Application is already running!"));
    AppExit::endProgram();
    return false;
}

// First-run setup while the shop has not been set up, else the splash and the desk.
// Throws StoreError when the settings cannot be read.
bool StartUp::showFirstWindow() {
    const std::optional<SettingsRecord> record = settings::load(*db_);
    if (!record) {
        MessageBoxes::show(
            nullptr, Icon::Critical,
            MessageBoxes::systemErrorText(MessageBoxes::SystemError::SettingsMissing));
        AppExit::endProgram();
        return false;
    }
    const std::optional<ShopSettings> settings = shopsettings::from(*record);
    if (!settings)
        throw std::runtime_error("settings out of range");
    if (record->Firsttime == QLatin1String("1"))
        (new frmFirst(*db_, programDir_))->show();
    else
        (new frmSplash(*db_, *settings, programDir_))->show();
    return true;
}

// Every till pointed at the server shares the shop; the lock beside the program only keeps a
// second copy of this till from starting in the same folder. The server keeps and checks its own
// files, so there is no file check, copy or backup here.
bool StartUp::startOnServer(const ServerAddress& server) {
    if (!takeTillLock())
        return false;
    try {
        db_ = std::make_unique<Database>(server);
        const int version = migrations::fileVersion(*db_);
        if (version > migrations::newestVersion(steps_) || version < serverschema::kFirstVersion) {
            stop(otherServerVersionText(server, version, migrations::newestVersion(steps_)));
            return false;
        }
        schema::verify(*db_);
        serverschema::checkDatabase(*db_);
        // The first till of a newer version brings the shared shop up to it, in one transaction;
        // the server keeps its own backups.
        if (version < migrations::newestVersion(steps_))
            migrations::run(*db_, steps_);
        fileState_ = FileState::Sound;
        // Usages and settings changed at the other tills show on this desk as they happen.
        livedesk::attachWhenShown(server);
        return showFirstWindow();
    } catch (const StoreError& error) {
        fileState_ = FileState::Unusable;
        stop(serverRefusedText(server, error));
        return false;
    } catch (const std::exception&) {
        fileState_ = FileState::Unusable;
        stop(MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed));
        return false;
    }
}

void StartUp::refuseUnusableFile() {
    fileState_ = FileState::Unusable;
    if (db_)
        db_->closeUntouched();
    stop(MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed));
}

void StartUp::startBackgroundCheck(const QString& key) {
    checkContext_ = std::make_unique<QObject>();
    check_ = std::make_unique<BackgroundCheck>(
        databasePath(), key, checkContext_.get(), [this](integrity::Verdict verdict) {
            check_.reset();
            if (verdict == integrity::Verdict::Damaged) {
                refuseDamagedFile(true);
            } else if (verdict == integrity::Verdict::Sound) {
                fileState_ = FileState::Sound;
                try {
                    integrity::releaseCheckpoints(*db_);
                } catch (const StoreError&) {
                    // The log then simply stays out of the file until the close.
                }
            }
        });
}

void StartUp::setDamagedFileHandler(std::function<void(const QString&)> handler) {
    damagedFileHandler_ = std::move(handler);
}

// Open windows may be anywhere, even inside a message of their own, so they are hidden, not
// deleted, and the connection they use stays open until the program ends. Its close, like this
// one, keeps every byte of the file and its log.
void StartUp::refuseDamagedFile(bool windowsOpen) {
    fileState_ = FileState::Damaged;
    check_.reset();
    if (windowsOpen) {
        // Their timers stop too: a splash still counting down would open the desk over the message.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (QTimer* timer : window->findChildren<QTimer*>())
                timer->stop();
            window->hide();
        }
    } else if (db_) {
        db_->closeUntouched();
        db_.reset();
    }
    MessageBoxes::show(nullptr, Icon::Critical,
                       MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed));
    if (damagedFileHandler_)
        damagedFileHandler_(databasePath());
    if (!windowsOpen)
        lock_.reset();
    AppExit::endProgram();
}

bool StartUp::refuseNewerFile(int fileVersion) {
    const QString path = db_->path();
    db_->closeUntouched();
    stop(newerFileText(path, fileVersion, migrations::newestVersion(steps_)));
    return false;
}

// The whole file is checked first, since the upgrade writes it; then a copy of the file as it was;
// then every step in one transaction.
bool StartUp::upgrade() {
    switch (integrity::quickCheck(*db_)) {
    case integrity::Verdict::Damaged:
        throw StoreError("damaged shop file", integrity::damageCode());
    case integrity::Verdict::Sound:
        fileState_ = FileState::Sound;
        break;
    case integrity::Verdict::NotChecked:
        throw StoreError("the shop file could not be checked");
    }
    db_->enableDurableWrites();
    QString copy;
    try {
        copy = shopcopy::writeBeside(*db_, migrations::newestVersion(steps_));
    } catch (const StoreError& error) {
        stop(copyFailedText(db_->path(), error));
        return false;
    }
    try {
        migrations::run(*db_, steps_);
    } catch (const StoreError& error) {
        stop(upgradeFailedText(db_->path(), copy, error));
        return false;
    }
    return true;
}

// The connection and the lock go before the message, so nothing holds the file while the owner
// reads it.
void StartUp::stop(const QString& message) {
    db_.reset();
    lock_.reset();
    MessageBoxes::show(nullptr, Icon::Critical, message);
    AppExit::endProgram();
}

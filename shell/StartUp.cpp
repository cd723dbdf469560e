#include "shell/StartUp.h"

#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/frmFirst.h"
#include "shell/frmSplash.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/ShopCopy.h"
#include "store/ShopSettings.h"
#include "store/StoreError.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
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
} // namespace

StartUp::StartUp(QString programDir, QString lockPath, std::vector<migrations::Step> steps)
    : programDir_(std::move(programDir)), lockPath_(std::move(lockPath)), steps_(std::move(steps)) {
}

StartUp::~StartUp() = default;

QString StartUp::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quillmere.lock"));
}

bool StartUp::Main() {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        MessageBoxes::show(nullptr, Icon::Exclamation,
                           QStringLiteral("Application is already running!"));
        AppExit::endProgram();
        return false;
    }

    try {
        const AppConfig config = AppConfig::load(programDir_);
        db_ = std::make_unique<Database>(
            QDir(programDir_).filePath(QStringLiteral("Main_Data.mdb")), config.databaseKey);
        // A newer program may have changed what the checks below look for.
        const int fileVersion = migrations::fileVersion(*db_);
        if (fileVersion > migrations::newestVersion(steps_))
            return refuseNewerFile(fileVersion);
        schema::verify(*db_);
        if (fileVersion < migrations::newestVersion(steps_) && !upgrade())
            return false;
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
        // Only a file that proved sound is switched to its durable journal.
        db_->enableDurableWrites();
        if (record->Firsttime == QLatin1String("1"))
            (new frmFirst(*db_, programDir_))->show();
        else
            (new frmSplash(*db_, *settings, programDir_))->show();
        return true;
    } catch (const std::exception&) {
        if (db_)
            db_->closeUntouched();
        stop(MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed));
        return false;
    }
}

bool StartUp::refuseNewerFile(int fileVersion) {
    const QString path = db_->path();
    db_->closeUntouched();
    stop(newerFileText(path, fileVersion, migrations::newestVersion(steps_)));
    return false;
}

// A copy of the file as it was comes first; then every step in one transaction.
bool StartUp::upgrade() {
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

// The connection goes before the message, so nothing holds the file while the owner reads it.
void StartUp::stop(const QString& message) {
    db_.reset();
    MessageBoxes::show(nullptr, Icon::Critical, message);
    AppExit::endProgram();
}

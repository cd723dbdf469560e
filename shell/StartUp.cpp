#include "shell/StartUp.h"

#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/frmFirst.h"
#include "shell/frmSplash.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Globals.h"
#include "store/Schema.h"
#include "store/Settings.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <exception>

using MessageBoxes::Icon;

StartUp::StartUp(QString programDir, QString lockPath)
    : programDir_(std::move(programDir)), lockPath_(std::move(lockPath)) {}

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
        schema::verify(*db_);
        const std::optional<SettingsRecord> record = settings::load(*db_);
        if (!record) {
            MessageBoxes::show(nullptr, Icon::Critical,
                               MessageBoxes::systemErrorText(QStringLiteral("0003")));
            AppExit::endProgram();
            return false;
        }
        if (!cacheSettings(*record))
            throw std::runtime_error("settings out of range");
        // Only a file that proved sound is switched to its durable journal.
        db_->enableDurableWrites();
        if (record->Firsttime == QLatin1String("1"))
            (new frmFirst(*db_))->show();
        else
            (new frmSplash(*db_))->show();
        return true;
    } catch (const std::exception&) {
        db_.reset();
        MessageBoxes::show(nullptr, Icon::Critical,
                           MessageBoxes::systemErrorText(QStringLiteral("0002")));
        AppExit::endProgram();
        return false;
    }
}

/*
 * Decides where the shop and its resources live, and makes a fresh shop on an installed till's
 * first start. place() picks the folders purely from the paths it is given, and current() feeds it
 * this process's paths. prepareShopFolder checks for an existing shop, creates an owner-only
 * folder, and takes a TillLock on the shop file's path. It then checks again before
 * freshshop::makeInFolder, so two tills starting together do not both make a shop.
 */
#include "shell/Installation.h"

#include "shell/TillLock.h"
#include "store/AppConfig.h"
#include "store/FreshShop.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace installation {

namespace {
const QString kShopFile = QStringLiteral("Main_Data.mdb");
const QString kIniFile = QStringLiteral("Quillmere.ini");

bool sameFolder(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing folder never counts
    // as matching, not even another missing one.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The shop's key lives in this folder: nobody else on the machine reads it.
bool makeOwnerOnlyFolder(const QString& folder) {
    const QFileInfo info(folder);
    // An existing folder is accepted as it is, and its permissions are left unchanged.
    if (info.isDir())
        return true;
    // The parent folders are made with default permissions. Only the last folder is made
    // owner-only.
    return QDir().mkpath(info.absolutePath()) &&
           QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

Folders place(const QString& programDir, const QString& binDir, const QString& shareDir,
              const QString& userDataDir) {
    // When the program is not running from the bin folder it was built for, both the shop and the
    // resources sit beside the program.
    if (!sameFolder(programDir, binDir))
        return {false, programDir, programDir};
    return {true, userDataDir, shareDir};
}

Folders current() {
    // The bin and share folders are fixed when the program is built, through the
    // QUILLMERE_INSTALL_* macros.
    return place(QCoreApplication::applicationDirPath(), QStringLiteral(QUILLMERE_INSTALL_BINDIR),
                 QStringLiteral(QUILLMERE_INSTALL_SHAREDIR),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString resourceFolder(const QString& shopFolder) {
    const Folders folders = current();
    return folders.installed ? folders.resources : shopFolder;
}

Preparation prepareShopFolder(const QString& folder, QString& error) {
    if (folder.isEmpty()) {
        error = QStringLiteral("the user's data folder is unknown (is HOME set?)");
        return Preparation::Failed;
    }
    const QDir dir(folder);
    // A shop kept on a server (set in the environment) needs no file here.
    if (dir.exists(kShopFile) || dir.exists(kIniFile) || AppConfig::load(folder).server.isSet())
        return Preparation::Ready;
    if (!makeOwnerOnlyFolder(folder)) {
        error = QStringLiteral("the folder cannot be made");
        return Preparation::Failed;
    }
    // Two tills started at once on the first start: one makes the shop, the other finds it held
    // and leaves it to start-up to say so.
    TillLock::Outcome outcome;
    const std::unique_ptr<TillLock> lock = TillLock::tryTake(dir.filePath(kShopFile), outcome);
    // Another till holds the lock and is presumably making the shop, so this till goes on to
    // start-up without an error.
    if (outcome == TillLock::Outcome::HeldElsewhere)
        return Preparation::Ready;
    if (!lock) {
        error = QStringLiteral("the folder cannot be written to");
        return Preparation::Failed;
    }
    // This second check catches a shop made by another till between the first check and taking the
    // lock. The lock stays held until this function returns.
    if (dir.exists(kShopFile) || dir.exists(kIniFile))
        return Preparation::Ready;
    try {
        freshshop::makeInFolder(folder);
    } catch (const StoreError& storeError) {
        // Only a StoreError is turned into a Failed result. Any other exception propagates.
        error = QString::fromUtf8(storeError.what());
        return Preparation::Failed;
    }
    return Preparation::MadeFresh;
}

QString preparationFailedText(const QString& folder, const QString& error) {
    // The folder is shown with the platform's path separators.
    return QStringLiteral("Quillmere could not make a new shop in your data folder:\n\n%1\n\n"
                          "Make sure the folder can be written to and that there is room on the "
                          "disk, then start Quillmere again.\n(%2)")
        .arg(QDir::toNativeSeparators(folder), error);
}

} // namespace installation

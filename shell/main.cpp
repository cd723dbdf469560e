#include "backup/BackupAtExit.h"
#include "backup/BackupPlan.h"
#include "backup/BackupSchedule.h"
#include "backup/BackupService.h"
#include "backup/frmRestoreOffer.h"
#include "shell/AppExit.h"
#include "shell/Installation.h"
#include "shell/MessageBoxes.h"
#include "shell/StartUp.h"
#include "shell/TillLock.h"
#include "store/AppConfig.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

namespace {
enum class Ending { Closed, Refused, Damaged };

// The windows of a run that found its file damaged hold its connection; they go before it does,
// so nothing of theirs can reach the file while a backup is offered.
void deleteWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

// One run of the till on its shop file, from start-up to the last window.
Ending runTill(QApplication& app, const QString& shopDir, int& exitCode) {
    StartUp startUp(shopDir);
    bool damaged = false;
    startUp.setDamagedFileHandler([&damaged](const QString&) { damaged = true; });
    if (!startUp.Main() || AppExit::requested())
        return damaged ? Ending::Damaged : Ending::Refused;

    // Only a file that start-up accepted is backed up: at the day's first start, every few hours,
    // and as the till closes. A shop on a server is backed up there.
    const AppConfig config = AppConfig::load(shopDir);
    if (config.server.isSet()) {
        exitCode = app.exec();
        return Ending::Closed;
    }
    BackupService service(backups::planFor(shopDir, config));
    BackupSchedule schedule(service, backups::intervalOf(config));
    schedule.start();
    exitCode = app.exec();
    if (damaged) {
        deleteWindows();
        return Ending::Damaged;
    }
    backUpAtExit(service, std::chrono::minutes(2));
    return Ending::Closed;
}

// True when the newest good backup took the damaged file's place (the damaged file is kept
// aside). The file is locked meanwhile, so no other till opens it half-replaced.
bool restoreDamagedFile(const QString& shopDir) {
    const backups::Plan plan = backups::planFor(shopDir, AppConfig::load(shopDir));
    TillLock::Outcome outcome;
    const std::unique_ptr<TillLock> lock = TillLock::tryTake(plan.shopPath, outcome);
    if (!lock)
        return false;
    return offerRestore(plan);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quillmere"));
    app.setQuitOnLastWindowClosed(false);
    // The menu entry's name and icon, for the desktop's task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("quillmere")));

    // Beside the program in a build folder; the user's data folder once installed.
    const installation::Folders folders = installation::current();
    if (folders.installed) {
        QString error;
        if (installation::prepareShopFolder(folders.shop, error) ==
            installation::Preparation::Failed) {
            MessageBoxes::show(nullptr, MessageBoxes::Icon::Critical,
                               installation::preparationFailedText(folders.shop, error));
            return 1;
        }
    }
    const QString& shopDir = folders.shop;
    for (;;) {
        int exitCode = 1;
        switch (runTill(app, shopDir, exitCode)) {
        case Ending::Closed:
            return exitCode;
        case Ending::Refused:
            return 1;
        case Ending::Damaged:
            if (!restoreDamagedFile(shopDir))
                return 1;
            // The restored file starts like any other: checks, upgrade, first window.
            AppExit::clearRequest();
            break;
        }
    }
}

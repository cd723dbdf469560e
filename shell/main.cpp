#include "backup/BackupAtExit.h"
#include "backup/BackupPlan.h"
#include "backup/BackupSchedule.h"
#include "backup/BackupService.h"
#include "backup/frmRestoreOffer.h"
#include "shell/AppExit.h"
#include "shell/StartUp.h"
#include "shell/TillLock.h"
#include "store/AppConfig.h"

#include <QApplication>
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
Ending runTill(QApplication& app, const QString& programDir, int& exitCode) {
    StartUp startUp(programDir);
    bool damaged = false;
    startUp.setDamagedFileHandler([&damaged](const QString&) { damaged = true; });
    if (!startUp.Main() || AppExit::requested())
        return damaged ? Ending::Damaged : Ending::Refused;

    // Only a file that start-up accepted is backed up: at the day's first start, every few hours,
    // and as the till closes. A shop on a server is backed up there.
    const AppConfig config = AppConfig::load(programDir);
    if (config.server.isSet()) {
        exitCode = app.exec();
        return Ending::Closed;
    }
    BackupService service(backups::planFor(programDir, config));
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
bool restoreDamagedFile(const QString& programDir) {
    const backups::Plan plan = backups::planFor(programDir, AppConfig::load(programDir));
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

    const QString programDir = QCoreApplication::applicationDirPath();
    for (;;) {
        int exitCode = 1;
        switch (runTill(app, programDir, exitCode)) {
        case Ending::Closed:
            return exitCode;
        case Ending::Refused:
            return 1;
        case Ending::Damaged:
            if (!restoreDamagedFile(programDir))
                return 1;
            // The restored file starts like any other: checks, upgrade, first window.
            AppExit::clearRequest();
            break;
        }
    }
}

#include "backup/BackupAtExit.h"
#include "backup/BackupPlan.h"
#include "backup/BackupSchedule.h"
#include "backup/BackupService.h"
#include "shell/AppExit.h"
#include "shell/StartUp.h"
#include "store/AppConfig.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quillmere"));
    app.setQuitOnLastWindowClosed(false);

    const QString programDir = QCoreApplication::applicationDirPath();
    StartUp startUp(programDir, StartUp::defaultLockPath());
    if (!startUp.Main() || AppExit::requested())
        return 1;

    // Only a file that start-up accepted is backed up: at the day's first start, every few hours,
    // and as the till closes.
    const AppConfig config = AppConfig::load(programDir);
    BackupService service(backups::planFor(programDir, config));
    BackupSchedule schedule(service, backups::intervalOf(config));
    schedule.start();
    const int code = app.exec();
    backUpAtExit(service, std::chrono::minutes(2));
    return code;
}

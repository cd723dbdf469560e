/*
 * Drives automatic backups through a BackupService. start() backs up once if the newest backup in
 * the folder was not taken today, then starts a timer. On each tick the timer asks for another
 * backup unless one is still queued or under way.
 */
#include "backup/BackupSchedule.h"

#include "backup/BackupFiles.h"
#include "backup/BackupService.h"
#include "store/Clock.h"

BackupSchedule::BackupSchedule(BackupService& service, std::chrono::milliseconds interval,
                               QObject* parent)
    : QObject(parent), service_(service) {
    timer_.setObjectName(QStringLiteral("timBackup"));
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // A backup still under way is not queued a second time behind itself.
        if (!service_.busy())
            service_.backUp();
    });
}

void BackupSchedule::start() {
    const backups::Plan& plan = service_.plan();
    const QList<backups::BackupFile> taken = backups::list(plan.folder, plan.shopPath);
    if (taken.isEmpty() || taken.first().taken.date() != today())
        service_.backUp();
    // A zero interval leaves the timer stopped.
    if (timer_.interval() > 0)
        timer_.start();
}

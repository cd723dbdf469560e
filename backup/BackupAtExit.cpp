/*
 * Takes one last backup as the till closes and waits for it in a nested event loop. The loop ends
 * on the service's idle signal, on the owner's Skip, or when the `bound` timer runs out. If the
 * service is still busy after that, the backup is abandoned and a second loop waits for idle, so
 * the backup thread has stopped writing before the function returns.
 */
#include "backup/BackupAtExit.h"

#include "backup/BackupService.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

void backUpAtExit(BackupService& service, std::chrono::seconds bound) {
    service.backUp();
    QProgressDialog progress(QStringLiteral("Backing up the shop file before closing..."),
                             QStringLiteral("&Skip"), 0, 100);
    progress.setWindowTitle(QStringLiteral("Quillmere 1.0"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    QEventLoop wait;
    QObject::connect(&service, &BackupService::progress, &progress, &QProgressDialog::setValue);
    QObject::connect(&service, &BackupService::idle, &wait, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &wait, &QEventLoop::quit);
    QTimer::singleShot(bound, &wait, &QEventLoop::quit);
    if (service.busy())
        wait.exec();
    if (service.busy()) {
        // Skipped or too long: the working file goes, earlier backups stay.
        service.abandon();
        QEventLoop abandoned;
        QObject::connect(&service, &BackupService::idle, &abandoned, &QEventLoop::quit);
        if (service.busy())
            abandoned.exec();
    }
}

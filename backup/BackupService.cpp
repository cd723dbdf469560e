/*
 * Runs backups, surveys and other work on a low-priority thread by queueing lambdas to a worker
 * object that lives there, so they run one at a time in the order asked. Each finished job queues
 * its result back to the service's own thread and emits its signal there. It then decrements
 * pending_, which only that thread touches, and idle fires at zero. abandon_ is atomic because the
 * worker reads it in each progress report while the owning thread sets it.
 */
#include "backup/BackupService.h"

#include "backup/BackupError.h"
#include "backup/BackupFiles.h"

#include <QMetaObject>

BackupService::BackupService(backups::Plan plan, QObject* parent)
    : QObject(parent), plan_(std::move(plan)), worker_(new QObject) {
    qRegisterMetaType<backups::Written>();
    qRegisterMetaType<QList<backups::BackupInfo>>();
    thread_.setObjectName(QStringLiteral("backups"));
    worker_->moveToThread(&thread_);
    // The worker has no parent, so it is deleted on the backup thread once that thread's loop
    // ends.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start(QThread::LowPriority);
}

BackupService::~BackupService() {
    abandon_ = true;
    thread_.quit();
    thread_.wait();
}

void BackupService::finishOne() {
    if (--pending_ == 0)
        emit idle();
}

void BackupService::backUp(const QString& folder) {
    backups::Plan plan = plan_;
    if (!folder.isEmpty())
        plan.folder = folder;
    backUp(plan);
}

void BackupService::backUp(const backups::Plan& plan) {
    ++pending_;
    abandon_ = false;
    // The worker's slots run on the backup thread; each answer is queued back to this thread.
    QMetaObject::invokeMethod(worker_, [this, plan] {
        int shown = -1;
        const auto report = [this, &shown](int copied, int total) {
            // The percent is computed in 64 bits so copied*100 cannot overflow int. A total of
            // zero counts as 100, and only changed values are emitted.
            const int percent = total > 0 ? int(qint64(copied) * 100 / total) : 100;
            if (percent != shown)
                emit progress(shown = percent);
            // Returning false asks the copy to stop, which ends in a thrown error reported through
            // failed.
            return !abandon_;
        };
        try {
            const backups::Written written = backups::write(plan, report);
            QMetaObject::invokeMethod(this, [this, written] {
                emit backedUp(written);
                finishOne();
            });
        } catch (const std::exception& error) {
            const QString message = QString::fromUtf8(error.what());
            QMetaObject::invokeMethod(this, [this, message] {
                emit failed(message);
                finishOne();
            });
        }
    });
}

void BackupService::survey() {
    ++pending_;
    QMetaObject::invokeMethod(worker_, [this] {
        QList<backups::BackupInfo> found;
        for (const backups::BackupFile& file : backups::list(plan_.folder, plan_.shopPath))
            found.append(backups::inspect(file.path, file.taken, plan_.key));
        QMetaObject::invokeMethod(this, [this, found] {
            emit surveyed(found);
            finishOne();
        });
    });
}

void BackupService::run(std::function<void()> work) {
    ++pending_;
    QMetaObject::invokeMethod(worker_, [this, work = std::move(work)] {
        QString failure;
        try {
            work();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(this, [this, failure] {
            emit ran(failure);
            finishOne();
        });
    });
}

#pragma once

#include "backup/BackupWriter.h"

#include <QList>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

// Backups on a thread of their own, each through a connection of its own, so the till never waits
// for one. Requests are done one after another, in the order asked; results come back as
// signals on the thread that made the service.
class BackupService : public QObject {
    Q_OBJECT
public:
    explicit BackupService(backups::Plan plan, QObject* parent = nullptr);
    // Abandons a backup under way (its working file goes) and waits for the thread to end.
    ~BackupService() override;

    const backups::Plan& plan() const { return plan_; }

    // A backup into `folder`, or the plan's folder when empty.
    void backUp(const QString& folder = {});
    // A backup by another plan (another folder, another number kept).
    void backUp(const backups::Plan& plan);
    // Reads what each backup in the plan's folder holds; answered by `surveyed`.
    void survey();
    // Runs `work` on the backup thread after what is queued; answered by `ran`.
    void run(std::function<void()> work);
    // True while a request is queued or under way.
    bool busy() const { return pending_ > 0; }
    // The backup under way stops at its next step and is reported as failed.
    void abandon() { abandon_ = true; }

signals:
    void progress(int percent);
    void backedUp(const backups::Written& written);
    void failed(const QString& message);
    void surveyed(const QList<backups::BackupInfo>& found);
    void ran(const QString& failure);
    // The last queued request is done.
    void idle();

private:
    void finishOne();

    backups::Plan plan_;
    QThread thread_;
    QObject* worker_;
    int pending_ = 0;
    std::atomic<bool> abandon_ = false;
};

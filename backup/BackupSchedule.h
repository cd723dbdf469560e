#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class BackupService;

// When the till backs up by itself: at the day's first start (no backup of today in the folder
// yet) and every `interval` while it runs (zero: never).
class BackupSchedule : public QObject {
    Q_OBJECT
public:
    BackupSchedule(BackupService& service, std::chrono::milliseconds interval,
                   QObject* parent = nullptr);

    // Backs up now if today has no backup yet, then starts the interval.
    void start();

private:
    BackupService& service_;
    QTimer timer_;
};

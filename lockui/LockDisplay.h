#pragma once
// Everything the lock window program shows: while locked, a lock over every screen holding the
// keyboard and pointer, raised and grabbed again every second so that nothing stays above it;
// while unlocked, only the time window.
#include "agentd/LockLine.h"
#include "lockui/TimerWindow.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class LockWindow;
class QScreen;

class LockDisplay : public QObject {
    Q_OBJECT
public:
    static constexpr int kReassertMs = 1000;

    explicit LockDisplay(QString cafeName, QObject* parent = nullptr);
    ~LockDisplay() override;

    void show(const lockline::LockScreen& screen);
    bool isLocked() const { return current.screen.locked; }
    TimerWindow& timerWindow() { return timer; }

signals:
    void helpRequested();
    void dismissed(qint64 messageId);

private:
    void rebuildLocks();
    void reassert();

    QString cafe;
    QList<LockWindow*> locks;
    TimerWindow timer;
    QTimer reassertTimer;
    lockline::LockScreen current;
};

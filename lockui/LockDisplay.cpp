/*
 * Draws the lock on every screen with one LockWindow each, and the customer's timer with a
 * TimerWindow. show stores the latest screen from the service. reassert applies it: when locked,
 * it hides the timer, covers all screens and grabs input; when open, it releases and hides the
 * locks and puts the timer on the primary screen. reassert runs on a timer, after every change of
 * screens and on every change of lock state.
 */
#include "lockui/LockDisplay.h"
#include "lockui/LockWindow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

LockDisplay::LockDisplay(QString cafeName, QObject* parent)
    : QObject(parent), cafe(std::move(cafeName)) {
    // Repeating reassert every kReassertMs covers and grabs again whatever another window took
    // away.
    reassertTimer.setInterval(kReassertMs);
    connect(&reassertTimer, &QTimer::timeout, this, &LockDisplay::reassert);
    connect(qApp, &QGuiApplication::screenAdded, this, &LockDisplay::rebuildLocks);
    connect(qApp, &QGuiApplication::screenRemoved, this, &LockDisplay::rebuildLocks);
    connect(&timer, &TimerWindow::helpRequested, this, &LockDisplay::helpRequested);
    connect(&timer, &TimerWindow::dismissed, this, &LockDisplay::dismissed);
    rebuildLocks();
    reassertTimer.start();
    reassert();
}

LockDisplay::~LockDisplay() {
    qDeleteAll(locks);
}

void LockDisplay::rebuildLocks() {
    // Any screen added or removed rebuilds the whole set, one window per current screen.
    qDeleteAll(locks);
    locks.clear();
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* lock = new LockWindow(screen, cafe);
        lock->setNotice(current.screen.notice);
        locks.append(lock);
    }
    reassert();
}

void LockDisplay::show(const lockline::LockScreen& screen) {
    const bool wasLocked = current.screen.locked;
    current = screen;
    for (LockWindow* lock : std::as_const(locks))
        lock->setNotice(screen.screen.locked ? screen.screen.notice : QString());
    timer.showScreen(screen);
    // A change of lock state is applied at once instead of waiting for the next tick.
    if (wasLocked != screen.screen.locked)
        reassert();
}

void LockDisplay::reassert() {
    if (current.screen.locked) {
        timer.hide();
        for (LockWindow* lock : std::as_const(locks))
            lock->cover();
        // One window holds the grab; the pointer's events reach it on every screen.
        if (!locks.isEmpty() && !locks.first()->grabInput())
            qWarning() << "lock: another program holds the keyboard or pointer; trying again";
        return;
    }
    for (LockWindow* lock : std::as_const(locks)) {
        lock->releaseInput();
        lock->hide();
    }
    // With no primary screen, the timer is shown where it already was.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        timer.placeIn(primary->availableGeometry());
    timer.show();
    timer.raise();
}

/*
 * Keeps a lazily made single-shot timer and a pending flag for each kind: an add during the hold
 * only sets the flag, and a hold ending with the flag set sends one signal and starts a new hold.
 */
#include "store/ChangeBursts.h"

#include <QTimer>

ChangeBursts::ChangeBursts(int holdMs, QObject* parent) : QObject(parent), holdMs_(holdMs) {}

void ChangeBursts::add(const QString& kind) {
    Kind& state = kinds_[kind];
    if (!state.hold) {
        state.hold = new QTimer(this);
        state.hold->setSingleShot(true);
        state.hold->setInterval(holdMs_);
        connect(state.hold, &QTimer::timeout, this, [this, kind] { holdEnded(kind); });
    }
    if (state.hold->isActive()) {
        state.pending = true;
        return;
    }
    state.hold->start();
    emit changed(kind);
}

void ChangeBursts::holdEnded(const QString& kind) {
    Kind& state = kinds_[kind];
    if (!state.pending)
        return;
    state.pending = false;
    // Restarting lets changes that arrive during this hold fold into the next signal too.
    state.hold->start();
    emit changed(kind);
}

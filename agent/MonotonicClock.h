#pragma once
// The agent's only sense of time: milliseconds on a clock that never steps, so setting the PC's
// date or time changes nothing. Tests inject their own.
#include <QElapsedTimer>
#include <QtGlobal>

namespace agent {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 nowMs() const = 0;
};

class SteadyClock final : public MonotonicClock {
public:
    SteadyClock() { timer.start(); }
    qint64 nowMs() const override { return timer.elapsed(); }

private:
    QElapsedTimer timer;
};

} // namespace agent

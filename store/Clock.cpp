/*
 * Hands out the installed clock when one is set, and otherwise a static clock that reads the
 * system time.
 */
#include "store/Clock.h"

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

const SystemClock systemClock;
const Clock* installed = nullptr;
} // namespace

const Clock& Clock::current() {
    return installed ? *installed : systemClock;
}

void Clock::install(const Clock* clock) {
    installed = clock;
}

#pragma once

#include <QDateTime>

// The one source of "now", so that tests can stand at any moment, midnight included.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static const Clock& current();
    // Installs a clock (tests); nullptr goes back to the system clock. Not owned.
    static void install(const Clock* clock);
};

inline QDate today() {
    return Clock::current().now().date();
}
inline QTime timeOfDayNow() {
    return Clock::current().now().time();
}

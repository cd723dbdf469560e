/*
 * Doubles the base once per failure and stops at the cap, so a huge count cannot overflow, then
 * scales by the clamped spread: 3 failures give 4000 ms, and spread 0.5 makes that 4400 ms.
 */
#include "agent/net/ReconnectDelay.h"

#include <algorithm>
#include <cmath>

namespace agent::net {

std::chrono::milliseconds reconnectDelay(int failures, double spread) {
    std::chrono::milliseconds base = kFirstReconnectDelay;
    for (int i = 0; i < failures && base < kLongestReconnectDelay; ++i)
        base *= 2;
    base = std::min(base, kLongestReconnectDelay);
    const double factor = 1.0 + kReconnectJitter * std::clamp(spread, -1.0, 1.0);
    return std::chrono::milliseconds(std::llround(double(base.count()) * factor));
}

} // namespace agent::net

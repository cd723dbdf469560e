#pragma once
// How long a dialer waits before its next try: 0.5 s, doubling with each failure in a row up to
// 8 s, spread by up to 20 % either way so PCs that lost the hub together do not return together.
// The cap keeps every PC back within 10 s of a hub that returns, however long it was away.
#include <chrono>

namespace agent::net {

inline constexpr std::chrono::milliseconds kFirstReconnectDelay{500};
inline constexpr std::chrono::milliseconds kLongestReconnectDelay{8000};
inline constexpr double kReconnectJitter = 0.2;

// failures: tries that failed since the last link that stayed up (0 for the first retry).
// spread: from -1 (20 % sooner) to 1 (20 % later), usually drawn at random.
std::chrono::milliseconds reconnectDelay(int failures, double spread);

} // namespace agent::net

#pragma once

#include "hub/PcControl.h"

#include <QString>

namespace pcstates {
// What the desk says of a paired PC: "Offline", "Online – locked", "Online – in use",
// "Time nearly up", "Time up – locked", "Locked by cashier" or "Unconfirmed" (its last command got
// no answer).
QString text(const hub::PcStatus& pc);
// A PC takes commands only while its link is up.
inline bool takesCommands(const hub::PcStatus& pc) {
    return pc.online;
}
} // namespace pcstates

#pragma once

#include "store/ServerAddress.h"

class ChangeListener;
class frmQuillmere;

namespace livedesk {

// Keeps the desk showing what every till on the shop's server does: a ChangeListener on its own
// thread, started at once, feeding the desk's storeChanged, and the desk's note of a lost server
// connection. The listener belongs to the desk and stops with it, or when the program quits.
ChangeListener* attach(const ServerAddress& address, frmQuillmere& desk);

// For start-up, before the desk exists: attaches the first desk shown from now on.
void attachWhenShown(const ServerAddress& address);

} // namespace livedesk

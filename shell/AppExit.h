#pragma once

#include <functional>

// "The program ends at once" goes through here, so tests can see it happen.
namespace AppExit {
void endProgram(int code = 0);
bool requested();
// Forgets an ending asked for before the event loop ran, when the program starts over instead.
void clearRequest();
// Replaces what ending does (tests); an empty function restores the real ending.
void install(std::function<void(int)> handler);
} // namespace AppExit

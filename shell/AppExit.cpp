#include "shell/AppExit.h"

#include <QCoreApplication>
#include <QThread>

namespace AppExit {
namespace {
bool wasRequested = false;
std::function<void(int)> handler;
} // namespace

void endProgram(int code) {
    wasRequested = true;
    if (handler) {
        handler(code);
        return;
    }
    // Before the event loop runs, main() sees requested() and never enters it. Asking a loop that
    // is not running to quit would make every later one (a message, a dialog) return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
}

bool requested() {
    return wasRequested;
}

void clearRequest() {
    wasRequested = false;
}

void install(std::function<void(int)> replacement) {
    handler = std::move(replacement);
    wasRequested = false;
}
} // namespace AppExit

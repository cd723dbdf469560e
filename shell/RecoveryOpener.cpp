/*
 * Holds one opener function for the recovery window. open calls it when one is set and otherwise
 * does nothing. Each install replaces the previous opener, and an empty function turns opening
 * off.
 */
#include "shell/RecoveryOpener.h"

namespace RecoveryOpener {
namespace {
std::function<void(Database&, QWidget*)> installed;
}

void open(Database& db, QWidget* loginWindow) {
    if (installed)
        installed(db, loginWindow);
}

void install(std::function<void(Database&, QWidget*)> opener) {
    installed = std::move(opener);
}
} // namespace RecoveryOpener

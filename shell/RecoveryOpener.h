#pragma once

#include <functional>

class Database;
class QWidget;

// The login window's "?" opens the recovery window through here, so the shell does not need
// to know the administration windows.
namespace RecoveryOpener {
void open(Database& db, QWidget* loginWindow);
void install(std::function<void(Database&, QWidget*)> opener);
} // namespace RecoveryOpener

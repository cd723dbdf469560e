#pragma once

class Database;
class QWidget;
class frmQuillmere;

// The windows the desk and the login window open, each made ready and wired to its opener.
// Each returns a parentless window that deletes itself on close, or nullptr when it must not
// open. The caller shows it; the desk disables itself while it is open (see frmQuillmere).
namespace ChildWindows {
QWidget* addCustomer(Database& db, frmQuillmere& desk);
QWidget* checkout(Database& db, frmQuillmere& desk);
QWidget* packages(Database& db, frmQuillmere& desk);
QWidget* computers(Database& db, frmQuillmere& desk);
QWidget* report(Database& db, frmQuillmere& desk);
QWidget* users(Database& db, frmQuillmere& desk);
QWidget* settings(Database& db, frmQuillmere& desk);
QWidget* transactionLog(Database& db, frmQuillmere& desk);
QWidget* recovery(Database& db, QWidget& login);
} // namespace ChildWindows

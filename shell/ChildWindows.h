#pragma once

class Database;
class QString;
class QWidget;
class frmQuillmere;
struct UsageRecord;

// The one place that opens the windows of other folders: each made ready with what it needs
// from the desk (the session, the shop's settings) and wired to it. Each returns a parentless
// window that deletes itself on close, or nullptr when it must not open. The caller shows it;
// the desk disables itself while it is open (see frmQuillmere).
namespace ChildWindows {
QWidget* addCustomer(Database& db, frmQuillmere& desk);
// Checkout of `usage`, at the moment the cashier asked for it.
QWidget* checkout(Database& db, frmQuillmere& desk, const UsageRecord& usage);
QWidget* packages(Database& db, frmQuillmere& desk);
QWidget* computers(Database& db, frmQuillmere& desk);
QWidget* report(Database& db, frmQuillmere& desk);
// The reports of any range of days, beside the desk.
QWidget* reports(Database& db, frmQuillmere& desk);
QWidget* users(Database& db, frmQuillmere& desk);
QWidget* settings(Database& db, frmQuillmere& desk);
QWidget* transactionLog(Database& db, frmQuillmere& desk);
// The administrator's backups; a restore there sends the desk back to the login window.
QWidget* backups(Database& db, frmQuillmere& desk);
// Pairing PCs with computers, for an account that may manage computers, while the desk has PCs.
QWidget* addPc(Database& db, frmQuillmere& desk);
// Password recovery, beside the login window; programDir holds the mail settings.
QWidget* recovery(Database& db, const QString& programDir);
} // namespace ChildWindows

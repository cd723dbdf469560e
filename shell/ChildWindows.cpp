/*
 * Builds each child window the desk opens and wires its signals back to the desk. It returns
 * nullptr when the window must not open. Rights are checked through accountMay before anything is
 * built, and a checkout or settings window that reports not opened or not ready is deleted again.
 * These connections keep the desk's list, PC synchronisation, settings and session in step with
 * the windows. The caller shows the returned window, except for the pairing window that the
 * computers window opens itself.
 */
#include "shell/ChildWindows.h"

#include "admin/frmAddPc.h"
#include "admin/frmComputers.h"
#include "admin/frmPackages.h"
#include "admin/frmSettings.h"
#include "admin/frmSuperadmin.h"
#include "admin/frmUsers.h"
#include "backup/BackupPlan.h"
#include "backup/frmBackups.h"
#include "billing/frmCheckout.h"
#include "records/frmLog.h"
#include "records/frmStatus.h"
#include "reports/frmReports.h"
#include "shell/Installation.h"
#include "shell/MessageBoxes.h"
#include "shell/frmQuillmere.h"
#include "store/AppConfig.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/UserRights.h"
#include "usage/PcSync.h"
#include "usage/frmAddCustomer.h"

#include <QApplication>

namespace {
// Refused in the store too; asked here so that a refused window never opens.
bool accountMay(Database& db, frmQuillmere& desk, UserRight right) {
    // A StoreError while reading the rights shows a failure message and refuses, the same as a
    // denied right.
    try {
        if (userrights::allowed(db, desk.session(), right))
            return true;
        MessageBoxes::show(&desk, MessageBoxes::Icon::Exclamation, userrights::refusalText(right));
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(&desk, QStringLiteral("The account's rights could not be read."),
                                  error);
    }
    return false;
}
} // namespace

namespace ChildWindows {

// The desk reloads its list when a usage starts and again when the window is destroyed, so closing
// without starting a usage still refreshes it.
QWidget* addCustomer(Database& db, frmQuillmere& desk) {
    auto* window = new frmAddCustomer(db, Clock::current().now());
    QObject::connect(window, &frmAddCustomer::usageStarted, &desk, &frmQuillmere::LoadUsers);
    // PC sync is told the time when the usage started, not the time the window opened.
    QObject::connect(window, &frmAddCustomer::usageStarted, &desk, [&desk](qint64 id) {
        desk.pcSync().usageStarted(id, Clock::current().now());
    });
    QObject::connect(window, &QObject::destroyed, &desk, &frmQuillmere::LoadUsers);
    return window;
}

QWidget* checkout(Database& db, frmQuillmere& desk, const UsageRecord& usage) {
    auto* window =
        new frmCheckout(db, desk.session(), desk.shopSettings(), usage, Clock::current().now());
    // A checkout that could not open is deleted here, and the caller gets nullptr.
    if (!window->opened()) {
        delete window;
        return nullptr;
    }
    // The desk's list and totals follow the stored bill at once, before any printing.
    QObject::connect(window, &frmCheckout::billSaved, &desk, &frmQuillmere::LoadUsers);
    // The usage has ended with its bill: its PC locks.
    QObject::connect(window, &frmCheckout::billSaved, &desk, [&desk, usage] {
        // usage is captured by value, so the computer and id stay available after the caller's
        // record is gone.
        desk.pcSync().usageEnded(usage.ComputerNo, usage.ID, QStringLiteral("checkout"));
    });
    return window;
}

QWidget* packages(Database& db, frmQuillmere& desk) {
    return new frmPackages(db, desk.session(), desk.shopSettings());
}

QWidget* computers(Database& db, frmQuillmere& desk) {
    auto* window = new frmComputers(db, desk.session());
    // The Add PC offer exists only when PC control is available.
    if (desk.pcSync().control()) {
        window->offerAddPc();
        // The computers window waits while pairing is open, as the desk waits for it.
        QObject::connect(window, &frmComputers::addPcRequested, window, [&db, &desk, window] {
            // addPc checks control and the ManageCatalog right again; a refusal leaves the
            // computers window enabled.
            QWidget* pairing = addPc(db, desk);
            if (!pairing)
                return;
            window->setEnabled(false);
            // The computers window is re-enabled when the pairing window is destroyed; the
            // connection is tied to the computers window's lifetime.
            QObject::connect(pairing, &QObject::destroyed, window,
                             [window] { window->setEnabled(true); });
            pairing->show();
            pairing->raise();
            pairing->activateWindow();
        });
    }
    return window;
}

QWidget* report(Database& db, frmQuillmere& desk) {
    // Both report windows need SeeReports: this one opens frmStatus, and reports opens frmReports.
    if (!accountMay(db, desk, UserRight::SeeReports))
        return nullptr;
    return new frmStatus(db, desk.shopSettings());
}

QWidget* reports(Database& db, frmQuillmere& desk) {
    if (!accountMay(db, desk, UserRight::SeeReports))
        return nullptr;
    // today() sets, once, the day from which the window works out its periods for as long as it
    // stays open.
    return new frmReports(db, desk.shopSettings(), today());
}

QWidget* users(Database& db, frmQuillmere& desk) {
    auto* window = new frmUsers(db, desk.session());
    // The desk shows the new name at once and acts under it from then on.
    QObject::connect(window, &frmUsers::loggedInUserRenamed, &desk, &frmQuillmere::renameCashier);
    return window;
}

QWidget* settings(Database& db, frmQuillmere& desk) {
    if (!accountMay(db, desk, UserRight::ChangeSettings))
        return nullptr;
    auto* window =
        new frmSettings(db, desk.session(), installation::resourceFolder(desk.programDir()));
    // A settings window that is not ready is deleted and never shown.
    if (!window->isReady()) {
        delete window;
        return nullptr;
    }
    QObject::connect(window, &frmSettings::saved, &desk, &frmQuillmere::applySettings);
    return window;
}

QWidget* transactionLog(Database& db, frmQuillmere& desk) {
    auto* window = new frmLog(db, desk.session(), desk.shopSettings());
    // The log stands beside the desk, so settings saved meanwhile reach its reprints too, and a
    // renamed user's changes are audited under the new name.
    QObject::connect(&desk, &frmQuillmere::settingsChanged, window, &frmLog::setShopSettings);
    QObject::connect(&desk, &frmQuillmere::sessionChanged, window, &frmLog::setSession);
    return window;
}

QWidget* backups(Database& db, frmQuillmere& desk) {
    // Only administrators get this window, and only when the store uses the File engine; otherwise
    // it returns nullptr without a message.
    if (!desk.session().isAdministrator || db.engine() != Database::Engine::File)
        return nullptr;
    auto* window =
        new frmBackups(db, backups::planFor(desk.programDir(), AppConfig::load(desk.programDir())));
    // The desk closes its log before a backup replaces the store, and reloads the shop after the
    // store reopens.
    QObject::connect(window, &frmBackups::replacing, &desk, &frmQuillmere::closeLog);
    QObject::connect(window, &frmBackups::reopened, &desk, &frmQuillmere::shopReplaced);
    return window;
}

QWidget* addPc(Database& db, frmQuillmere& desk) {
    hub::PcControl* control = desk.pcSync().control();
    // With no control, the right is never checked, so no refusal message appears.
    if (!control || !accountMay(db, desk, UserRight::ManageCatalog))
        return nullptr;
    return new frmAddPc(db, *control);
}

QWidget* recovery(Database& db, const QString& programDir) {
    // One recovery window at a time, so one mail is in flight at most.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<frmSuperadmin*>(window);
        // A hidden recovery window does not count; in that case a new one is created.
        if (open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    return new frmSuperadmin(db, programDir);
}

} // namespace ChildWindows

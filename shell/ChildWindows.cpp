#include "shell/ChildWindows.h"

#include "admin/SettingsForm.h"
#include "admin/frmSettings.h"
#include "admin/frmSuperadmin.h"
#include "admin/frmUsers.h"
#include "shell/ProgramDir.h"
#include "store/Globals.h"

#include <QApplication>

#include "admin/frmComputers.h"
#include "admin/frmPackages.h"

#include "records/frmLog.h"
#include "records/frmStatus.h"

#include "billing/frmCheckout.h"
#include "shell/frmQuillmere.h"
#include "usage/frmAddCustomer.h"

// One function per window; each is filled in as its window is built.
namespace ChildWindows {

QWidget* addCustomer(Database& db, frmQuillmere& desk) {
    auto* window = new frmAddCustomer(db);
    QObject::connect(window, &frmAddCustomer::usageStarted, &desk, &frmQuillmere::LoadUsers);
    QObject::connect(window, &QObject::destroyed, &desk, &frmQuillmere::LoadUsers);
    return window;
}

QWidget* checkout(Database& db, frmQuillmere& desk) {
    auto* window = new frmCheckout(db);
    if (!window->opened()) {
        delete window;
        return nullptr;
    }
    // The desk's list and totals follow the stored bill at once, before any printing.
    QObject::connect(window, &frmCheckout::billSaved, &desk, &frmQuillmere::LoadUsers);
    return window;
}

QWidget* packages(Database& db, frmQuillmere&) {
    return new frmPackages(db);
}

QWidget* computers(Database& db, frmQuillmere&) {
    return new frmComputers(db);
}

QWidget* report(Database& db, frmQuillmere&) {
    return new frmStatus(db);
}

QWidget* users(Database& db, frmQuillmere& desk) {
    auto* window = new frmUsers(db);
    // The desk shows the new name at once.
    QObject::connect(window, &frmUsers::loggedInUserRenamed, &desk, &frmQuillmere::showUserName);
    return window;
}

QWidget* settings(Database& db, frmQuillmere& desk) {
    auto* window = new frmSettings(db, programDir());
    if (!window->isReady()) {
        delete window;
        return nullptr;
    }
    QObject::connect(window, &frmSettings::saved, &desk, [&desk] {
        desk.setWindowTitle(settingsform::deskTitle(globals().CachedShopName));
    });
    return window;
}

QWidget* transactionLog(Database& db, frmQuillmere&) {
    return new frmLog(db);
}

QWidget* recovery(Database& db, QWidget&) {
    // One recovery window at a time, so one mail is in flight at most.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<frmSuperadmin*>(window);
        if (open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    return new frmSuperadmin(db, programDir());
}

} // namespace ChildWindows

#include "shell/frmLogin.h"
#include "ui_frmLogin.h"

#include "shell/AppExit.h"
#include "shell/ChildWindows.h"
#include "shell/Login.h"
#include "shell/MessageBoxes.h"
#include "shell/frmQuillmere.h"
#include "store/Globals.h"
#include "store/StoreError.h"

#include <QCloseEvent>

using MessageBoxes::Icon;

frmLogin::frmLogin(Database& db, frmQuillmere* mainWindow)
    : QDialog(nullptr), ui(new Ui::frmLogin), db_(db), mainWindow_(mainWindow) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    connect(ui->cmdLogin, &QPushButton::clicked, this, &frmLogin::cmdLogin_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmLogin::cmdExit_Click);
    connect(ui->cmdRecovery, &QPushButton::clicked, this, &frmLogin::cmdRecovery_Click);
}

frmLogin::~frmLogin() = default;

void frmLogin::cmdLogin_Click() {
    LoginCheck check;
    try {
        check = checkLogin(db_, ui->txtUsername->text(), ui->txtPassword->text());
    } catch (const StoreError& error) {
        MessageBoxes::show(this, Icon::Critical,
                           QStringLiteral("The user accounts could not be read.\n%1")
                               .arg(QString::fromUtf8(error.what())));
        return;
    }
    if (check.outcome == LoginCheck::Outcome::UnknownUser) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Invalid username! Please enter a correct username."));
        ui->txtUsername->setFocus();
        return;
    }
    if (check.outcome == LoginCheck::Outcome::WrongPassword) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Usename or Password error. Please retry again"));
        ui->txtPassword->setFocus();
        return;
    }
    Globals& g = globals();
    g.IsSuperAdmin = check.superAdmin;
    g.LoggedInUser = ui->txtUsername->text();
    if (mainWindow_)
        mainWindow_->showLoggedIn();
    loggedIn_ = true;
    close();
}

void frmLogin::cmdExit_Click() {
    AppExit::endProgram();
}

void frmLogin::cmdRecovery_Click() {
    // The recovery window stands beside the login window, which stays usable.
    if (QWidget* recovery = ChildWindows::recovery(db_, *this))
        recovery->show();
}

// Closing the login window without logging in would leave a disabled main window that cannot
// be closed; it ends the program like Exit.
void frmLogin::closeEvent(QCloseEvent* event) {
    if (!loggedIn_ && !AppExit::requested())
        AppExit::endProgram();
    event->accept();
}

#include "shell/frmLogin.h"
#include "ui_frmLogin.h"

#include "shell/AppExit.h"
#include "shell/ChildWindows.h"
#include "shell/Login.h"
#include "shell/MessageBoxes.h"
#include "store/StoreError.h"

#include <QCloseEvent>

using MessageBoxes::Icon;

frmLogin::frmLogin(Database& db, QString programDir)
    : QDialog(nullptr), ui(new Ui::frmLogin), db_(db), programDir_(std::move(programDir)) {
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
        MessageBoxes::showFailure(this, QStringLiteral("The user accounts could not be read."),
                                  error);
        return;
    }
    if (check.outcome == LoginCheck::Outcome::Throttled) {
        MessageBoxes::show(this, Icon::Exclamation, loginthrottle::waitMessage(check.secondsLeft));
        ui->txtPassword->setFocus();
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
    loggedIn_ = true;
    emit loggedIn(Session{ui->txtUsername->text(), check.superAdmin});
    close();
}

void frmLogin::cmdExit_Click() {
    AppExit::endProgram();
}

void frmLogin::cmdRecovery_Click() {
    // The recovery window stands beside the login window, which stays usable.
    if (QWidget* recovery = ChildWindows::recovery(db_, programDir_))
        recovery->show();
}

// Closing the login window without logging in would leave a disabled main window that cannot
// be closed; it ends the program like Exit.
void frmLogin::closeEvent(QCloseEvent* event) {
    if (!loggedIn_ && !AppExit::requested())
        AppExit::endProgram();
    event->accept();
}

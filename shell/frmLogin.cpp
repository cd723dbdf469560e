/*
 * Runs the login window. It checks the typed account, then settles the till's shift before
 * reporting a login. Depending on what it finds, it resumes the cashier's open shift, offers to
 * close another cashier's shift, or asks for an opening float. The window hides behind each shift
 * window and comes back if that window closes without finishing. Only finish() sets loggedIn_ and
 * emits loggedIn. Closing the window any other way ends the program.
 */
#include "shell/frmLogin.h"
#include "ui_frmLogin.h"

#include "shell/AppExit.h"
#include "shell/ChildWindows.h"
#include "shell/Login.h"
#include "shell/MessageBoxes.h"
#include "shell/ShiftLogin.h"
#include "shell/ShiftRights.h"
#include "shell/frmCloseShift.h"
#include "shell/frmOpenShift.h"
#include "store/AppConfig.h"
#include "store/StoreError.h"

#include <QCloseEvent>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

frmLogin::frmLogin(Database& db, QString programDir, ShopSettings settings)
    : QDialog(nullptr), ui(new Ui::frmLogin), db_(db), programDir_(std::move(programDir)),
      settings_(std::move(settings)), till_(AppConfig::load(programDir_).tillName) {
    ui->setupUi(this);
    // Each login is a fresh window that deletes itself once closed, whether by finish(), by Exit
    // or by the user.
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the recovery window it opens beside it stays usable.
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
        // A store failure stops the attempt with no shift touched; the typed fields stay for a
        // retry.
        MessageBoxes::showFailure(this, QStringLiteral("The user accounts could not be read."),
                                  error);
        return;
    }
    // Throttling is tested first, so a blocked account shows only the wait, not whether the name
    // or password was right.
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
    // Any outcome other than the three refusals counts as a match; the session carries the typed
    // name, not a stored spelling.
    startShift(Session{ui->txtUsername->text(), check.superAdmin, till_});
}

void frmLogin::startShift(const Session& who) {
    ShiftAtLogin found;
    try {
        // The lookup is per till and user, so what happens next depends on who holds this till's
        // open shift.
        found = shiftlogin::find(db_, who.till, who.userName);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The till's shift could not be read."),
                                  error);
        return;
    }
    switch (found.kind) {
    case ShiftAtLogin::Kind::Resume:
        // Resume and OtherCashier both dereference found.open, so shiftlogin::find must fill it
        // for those kinds.
        finish(shiftlogin::inShift(who, *found.open));
        return;
    case ShiftAtLogin::Kind::OtherCashier:
        closeOtherShift(who, *found.open);
        return;
    case ShiftAtLogin::Kind::NeedsFloat:
        askForFloat(who, found.carriedFloat);
        return;
    }
}

void frmLogin::closeOtherShift(const Session& who, const ShiftRecord& shift) {
    // Without the right, the cashier is told whose shift blocks the till and stays on the login
    // window.
    if (!shiftrights::mayCloseOtherShifts(db_, who)) {
        MessageBoxes::show(this, Icon::Exclamation, shiftlogin::refusalText(shift));
        ui->txtPassword->setFocus();
        return;
    }
    if (MessageBoxes::show(this, Icon::Question, shiftlogin::closeQuestion(shift), Buttons::YesNo,
                           Answer::No) != Answer::Yes)
        return;
    // make may return null, in which case the login window simply stays as it is.
    frmCloseShift* window = frmCloseShift::make(this, db_, who, settings_, shift);
    if (!window)
        return;
    // With the drawer counted, the till is free for the one logging in.
    connect(window, &frmCloseShift::shiftClosed, this, [this, who] { startShift(who); });
    stepAside(window);
}

void frmLogin::askForFloat(const Session& who, std::optional<double> carriedFloat) {
    auto* window = new frmOpenShift(db_, who, carriedFloat, settings_.currencyUnit);
    // The float window's opened signal carries the session with its new shift straight into
    // finish.
    connect(window, &frmOpenShift::opened, this, &frmLogin::finish);
    stepAside(window);
}

void frmLogin::stepAside(QWidget* window) {
    // step_ always names the newest shift window. Example: close-shift window A chains into float
    // window B, so step_ becomes B. When A is destroyed, step_ points at B and the login stays
    // hidden.
    step_ = window;
    connect(window, &QObject::destroyed, this, [this, window] {
        // A window that followed this one keeps the login aside.
        if (loggedIn_ || (step_ && step_.data() != window))
            return;
        show();
        raise();
        activateWindow();
        ui->txtPassword->setFocus();
    });
    // The login window hides before the shift window shows, so only one of the two is ever on
    // screen.
    hide();
    window->show();
    window->raise();
    window->activateWindow();
}

void frmLogin::finish(const Session& session) {
    // loggedIn_ must be set before close(): closeEvent would otherwise end the program, and the
    // stepAside handlers would bring the window back.
    loggedIn_ = true;
    emit loggedIn(session);
    close();
}

void frmLogin::cmdExit_Click() {
    // Exit ends the whole program, not just this window.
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
    // requested() being true means an exit is already under way, so endProgram is not started a
    // second time.
    if (!loggedIn_ && !AppExit::requested())
        AppExit::endProgram();
    event->accept();
}

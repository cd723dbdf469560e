#include "shell/frmQuillmere.h"
#include "ui_frmQuillmere.h"

#include "billing/TimeText.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/frmLogin.h"
#include "store/Clock.h"
#include "store/Globals.h"

#include <QCloseEvent>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

frmQuillmere::frmQuillmere(Database& db)
    : QWidget(nullptr), ui(new Ui::frmQuillmere), db_(db), timMain(new QTimer(this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->lblManageUsers->hide();
    ui->lblSettings->hide();
    connect(ui->lblLogout, &LinkLabel::clicked, this, &frmQuillmere::lblLogout_Click);
    ui->imgHeader->installEventFilter(this);

    setWindowTitle(windowTitle() + QStringLiteral(" - [ ") + globals().CachedShopName +
                   QStringLiteral(" ]"));
    // The date is the day the window opened; only the clock runs on.
    ui->lblDate->setText(QStringLiteral("DATE : ") + timetext::shortDateText(today()));
    timMain_Timer();

    timMain->setObjectName(QStringLiteral("timMain"));
    timMain->setInterval(1000);
    connect(timMain, &QTimer::timeout, this, &frmQuillmere::timMain_Timer);
    timMain->start();
}

frmQuillmere::~frmQuillmere() = default;

void frmQuillmere::timMain_Timer() {
    const QString now = timetext::timeOfDayText(timeOfDayNow());
    ui->lblTime->setText(QStringLiteral("TIME : ") + now);
    globals().CurrentTimeText = now;
}

void frmQuillmere::showLoggedIn() {
    ui->lblManageUsers->setVisible(globals().IsSuperAdmin);
    show();
    setEnabled(true);
    ui->lblUser->setText(QStringLiteral("Logged In : ") + globals().LoggedInUser);
    ui->lblSettings->show();
}

void frmQuillmere::lblLogout_Click() {
    ui->lblManageUsers->hide();
    ui->lblSettings->hide();
    ui->lblUser->setText(QStringLiteral("Logged In : (None)"));
    ui->lblLogout->setUnderlined(false);
    globals().LoggedInUser.clear();
    auto* login = new frmLogin(db_, this);
    login->show();
    login->raise();
    login->activateWindow();
    setEnabled(false);
}

void frmQuillmere::closeEvent(QCloseEvent* event) {
    if (AppExit::requested()) {
        event->accept();
        return;
    }
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure do you want to exit?"),
                           Buttons::YesNo) != Answer::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    AppExit::endProgram();
}

bool frmQuillmere::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->imgHeader &&
        (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        ui->lblLogout->setUnderlined(false);
        ui->lblManageUsers->setUnderlined(false);
        ui->lblSettings->setUnderlined(false);
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * A one-shot account recovery window. The button builds a PasswordRecovery from mail settings read
 * at click time and hides itself. The recovery's outcome is then shown in a message box, and the
 * window closes and deletes itself. recovery_ is non-null only while a recovery exists. That both
 * ignores further clicks and lets closeEvent refuse to close while the mail is going out.
 */
#include "admin/frmSuperadmin.h"
#include "ui_frmSuperadmin.h"

#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/AppConfig.h"

#include <QCloseEvent>

using MessageBoxes::Icon;

frmSuperadmin::frmSuperadmin(Database& db, QString programDir)
    : QWidget(nullptr), ui(new Ui::frmSuperadmin), db_(db), programDir_(std::move(programDir)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdTrial, &QPushButton::clicked, this, &frmSuperadmin::cmdTrial_Click);
    // Escape closes like the close box, which waits while a mail is going out.
    WindowKeys::install(this);
}

frmSuperadmin::~frmSuperadmin() = default;

void frmSuperadmin::cmdTrial_Click() {
    // A second click while a recovery exists does nothing, so one window starts at most one
    // recovery.
    if (recovery_)
        return;
    recovery_ = new PasswordRecovery(db_, mailSettingsFrom(AppConfig::load(programDir_)), this);
    connect(recovery_, &PasswordRecovery::finished, this, &frmSuperadmin::recoveryFinished);
    ui->cmdTrial->hide();
    // A start that fails at once is reported through the same path as a failure the recovery
    // reports later.
    if (!recovery_->start())
        recoveryFinished(PasswordRecovery::Outcome::Failed);
}

void frmSuperadmin::recoveryFinished(PasswordRecovery::Outcome outcome) {
    // Goes to the program's error output only, for whoever has to set the mail server up.
    if (outcome != PasswordRecovery::Outcome::Sent)
        qWarning("Password recovery mail not sent: %s", qUtf8Printable(recovery_->detail()));
    switch (outcome) {
    case PasswordRecovery::Outcome::Sent:
        MessageBoxes::show(this, Icon::Information,
                           QStringLiteral("Email was sent successfully! Please check your inbox. "
                                          "If you couldn't find it please check the Spam Folder."));
        break;
    case PasswordRecovery::Outcome::Refused:
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::systemErrorText(MessageBoxes::SystemError::RecoveryRefused));
        break;
    case PasswordRecovery::Outcome::Failed:
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::systemErrorText(MessageBoxes::SystemError::RecoveryFailed));
        break;
    }
    // deleteLater is used because this slot can be running inside the recovery's own finished
    // signal. Clearing recovery_ before close() lets closeEvent accept the close.
    recovery_->deleteLater();
    recovery_ = nullptr;
    close();
}

void frmSuperadmin::closeEvent(QCloseEvent* event) {
    if (recovery_ && recovery_->isSending()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

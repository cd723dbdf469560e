/*
 * A modal dialog that describes the damaged shop file and the newest good backup, and restores
 * that backup only once the backup's own administrator password is typed. offerRestore finds the
 * backup, builds the dialog from it and reports whether it was accepted.
 */
#include "backup/frmRestoreOffer.h"
#include "ui_frmRestoreOffer.h"

#include "backup/RestoreOffer.h"
#include "shell/MessageBoxes.h"

#include <QDir>
#include <QLocale>

using MessageBoxes::Icon;

frmRestoreOffer::frmRestoreOffer(backups::Plan plan, backups::BackupInfo backup)
    : QDialog(nullptr), ui(new Ui::frmRestoreOffer), plan_(std::move(plan)),
      backup_(std::move(backup)) {
    ui->setupUi(this);
    // %4 is empty when the backup has no last bill number, so the sentence then ends at the bill
    // count.
    ui->lblMessage->setText(
        QStringLiteral("The shop file is damaged and cannot be used:\n%1\n\nThe newest good "
                       "backup was taken %2 and holds %3 bills%4. To put it in place, type the "
                       "password of the administrator as it was when that backup was taken. "
                       "The damaged file is kept beside it under a new name.")
            .arg(QDir::toNativeSeparators(plan_.shopPath),
                 QLocale().toString(backup_.taken, QLocale::ShortFormat),
                 QString::number(backup_.bills),
                 backup_.lastBillNo
                     ? QStringLiteral(" (the last is bill %1)").arg(*backup_.lastBillNo)
                     : QString()));
    connect(ui->cmdRestore, &QPushButton::clicked, this, &frmRestoreOffer::cmdRestore_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui->txtPassword->setFocus();
}

frmRestoreOffer::~frmRestoreOffer() = default;

void frmRestoreOffer::cmdRestore_Click() {
    // The password is checked against the backup file, so nothing on disk changes when it is
    // wrong; the text is selected for retyping.
    if (!backups::administratorPasswordFits(backup_.path, plan_.key, ui->txtPassword->text())) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("That is not the administrator's password of this "
                                          "backup. Please retry."));
        ui->txtPassword->selectAll();
        ui->txtPassword->setFocus();
        return;
    }
    QString aside;
    try {
        aside = backups::replaceDamaged(plan_.shopPath, backup_.path, plan_.key);
    } catch (const std::exception& error) {
        MessageBoxes::showFailure(
            this,
            QStringLiteral("The backup could not be put in place. The files are as they were."),
            error);
        return;
    }
    MessageBoxes::show(this, Icon::Information,
                       QStringLiteral("The backup is in place. The damaged file was kept as:\n%1")
                           .arg(QDir::toNativeSeparators(aside)));
    // accept() is reached only after the backup is in place, so offerRestore returns true only
    // then.
    accept();
}

bool offerRestore(const backups::Plan& plan) {
    const std::optional<backups::BackupFile> newest =
        backups::newest(plan.folder, plan.shopPath, plan.key);
    // No good backup: start-up gets false and no dialog is shown.
    if (!newest)
        return false;
    frmRestoreOffer offer(plan, backups::inspect(newest->path, newest->taken, plan.key));
    return offer.exec() == QDialog::Accepted;
}

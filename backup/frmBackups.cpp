/*
 * A window that lists the backups, makes new ones and restores one in place of the open shop file,
 * with the file work done by BackupService and its results arriving through its signals. stage_
 * ties the steps together: a restore first backs up the current file (SavingCurrent), then
 * backedUp sees that stage, closes the till's connection and runs putInPlace (Replacing), and
 * replaced reopens the connection. setStage turns the buttons off outside Idle, and closeEvent,
 * cmdRestore_Click and replaced check the stage, so a click while a task runs does nothing.
 */
#include "backup/frmBackups.h"
#include "ui_frmBackups.h"

#include "backup/BackupService.h"
#include "backup/Restore.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/StoreError.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QProgressDialog>
#include <climits>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// Column order of lvwBackups; Taken also carries each backup's path under kPathRole, which
// cmdRestore_Click reads back.
enum Column { Taken, Size, Bills, LastBill };
constexpr int kPathRole = Qt::UserRole;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

frmBackups::frmBackups(Database& db, backups::Plan plan)
    : QWidget(nullptr), ui(new Ui::frmBackups), db_(db),
      service_(new BackupService(std::move(plan), this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Enter on a backup asks whether to restore it; the question's default is No.
    WindowKeys::install(this, ui->cmdClose).enter(ui->cmdRestore, {ui->lvwBackups});
    ui->lblFolder->setText(QStringLiteral("Backups are kept in: ") +
                           shown(service_->plan().folder));
    ui->prgBackup->hide();
    // Off until a row is selected; the selection handler below and setStage keep it on only while
    // idle with a selection.
    ui->cmdRestore->setEnabled(false);

    connect(ui->cmdBackupNow, &QPushButton::clicked, this, &frmBackups::cmdBackupNow_Click);
    connect(ui->cmdBackupTo, &QPushButton::clicked, this, &frmBackups::cmdBackupTo_Click);
    connect(ui->cmdRestore, &QPushButton::clicked, this, &frmBackups::cmdRestore_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->lvwBackups, &QTreeWidget::itemSelectionChanged, this, [this] {
        ui->cmdRestore->setEnabled(stage_ == Stage::Idle &&
                                   !ui->lvwBackups->selectedItems().isEmpty());
    });
    // One progress stream feeds both the window's bar and, during a restore, the modal dialog;
    // restoreProgress_ is a QPointer, so it reads null once that dialog has been deleted.
    connect(service_, &BackupService::progress, this, [this](int percent) {
        ui->prgBackup->setValue(percent);
        if (restoreProgress_)
            restoreProgress_->setValue(percent);
    });
    connect(service_, &BackupService::surveyed, this, &frmBackups::showBackups);
    connect(service_, &BackupService::backedUp, this, &frmBackups::backedUp);
    connect(service_, &BackupService::failed, this, &frmBackups::failed);
    connect(service_, &BackupService::ran, this, &frmBackups::replaced);
    // The list fills in later, when the survey's surveyed signal reaches showBackups.
    refresh();
}

frmBackups::~frmBackups() = default;

void frmBackups::refresh() {
    ui->lblStatus->setText(QStringLiteral("Reading the backups…"));
    service_->survey();
}

void frmBackups::showBackups(const QList<backups::BackupInfo>& found) {
    const QLocale locale;
    ui->lvwBackups->clear();
    for (const backups::BackupInfo& info : found) {
        auto* item = new QTreeWidgetItem(ui->lvwBackups);
        item->setText(Taken, locale.toString(info.taken, QLocale::ShortFormat));
        item->setText(Size, locale.formattedDataSize(info.size));
        item->setData(Taken, kPathRole, info.path);
        // A backup with a problem stays listed but disabled, with the problem as the last column's
        // tooltip, which cmdRestore_Click shows instead of restoring. Its bill count shows only
        // when it is known to hold bills: bills 0 and no last bill gives "-".
        if (!info.problem.isEmpty()) {
            item->setText(Bills, info.bills > 0 || info.lastBillNo ? QString::number(info.bills)
                                                                   : QStringLiteral("-"));
            item->setText(LastBill, QStringLiteral("cannot be restored"));
            item->setToolTip(LastBill, info.problem);
            item->setDisabled(true);
            continue;
        }
        item->setText(Bills, QString::number(info.bills));
        // No last bill number gives an empty cell, which cmdRestore_Click reads as a backup
        // holding no bills.
        item->setText(LastBill, info.lastBillNo ? QString::number(*info.lastBillNo) : QString());
        item->setTextAlignment(Bills, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(LastBill, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int column = 0; column < ui->lvwBackups->columnCount(); ++column)
        ui->lvwBackups->resizeColumnToContents(column);
    const QString count = found.isEmpty()     ? QStringLiteral("There are no backups yet.")
                          : found.size() == 1 ? QStringLiteral("1 backup.")
                                              : QStringLiteral("%1 backups.").arg(found.size());
    // What the last backup did stays in view until the next one.
    ui->lblStatus->setText(note_.isEmpty() ? count : note_);
    // The first row becomes current so that Enter or Restore has a backup to act on at once.
    if (ui->lvwBackups->topLevelItemCount() > 0)
        ui->lvwBackups->setCurrentItem(ui->lvwBackups->topLevelItem(0));
}

void frmBackups::setStage(Stage stage) {
    stage_ = stage;
    const bool idle = stage == Stage::Idle;
    ui->cmdBackupNow->setEnabled(idle);
    ui->cmdBackupTo->setEnabled(idle);
    ui->cmdClose->setEnabled(idle);
    ui->cmdRestore->setEnabled(idle && !ui->lvwBackups->selectedItems().isEmpty());
    // The inline bar is for a plain backup only; a restore shows its progress in the modal dialog
    // instead.
    ui->prgBackup->setVisible(stage == Stage::BackingUp);
    ui->prgBackup->setValue(0);
}

void frmBackups::cmdBackupNow_Click() {
    note_.clear();
    setStage(Stage::BackingUp);
    ui->lblStatus->setText(QStringLiteral("Backing up…"));
    service_->backUp();
}

void frmBackups::cmdBackupTo_Click() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Back up to folder"), QString(), QFileDialog::ShowDirsOnly);
    // An empty folder means the dialog was cancelled: nothing starts.
    if (folder.isEmpty())
        return;
    note_.clear();
    setStage(Stage::BackingUp);
    ui->lblStatus->setText(QStringLiteral("Backing up to %1…").arg(shown(folder)));
    service_->backUp(folder);
}

void frmBackups::backedUp(const backups::Written& written) {
    // In this stage the finished backup is the safety copy of the current file, not one the user
    // asked for, so the restore goes on to its second step instead of reporting it.
    if (stage_ == Stage::SavingCurrent) {
        // Nothing may use the connection from here until it opens again on the restored file.
        emit replacing();
        db_.disconnect();
        stage_ = Stage::Replacing;
        if (restoreProgress_)
            restoreProgress_->setLabelText(QStringLiteral("Putting the backup in place..."));
        const backups::Plan plan = service_->plan();
        const QString from = restoring_;
        // The task captures copies of the plan and the chosen path, so it reads no member of the
        // window while it runs; its outcome comes back through ran to replaced.
        service_->run([plan, from] { backups::putInPlace(from, plan.shopPath, plan.key); });
        return;
    }
    setStage(Stage::Idle);
    // Kept in note_ so that showBackups, reached through the refresh below, shows it in place of
    // the backup count.
    note_ = QStringLiteral("Backed up to %1.").arg(shown(written.path));
    if (!written.notRemoved.isEmpty())
        note_ += QStringLiteral(" Older backups could not be removed.");
    refresh();
}

void frmBackups::failed(const QString& message) {
    // Read before setStage puts stage_ back to Idle; a failure in SavingCurrent means putInPlace
    // was never started.
    const bool restoring = stage_ == Stage::SavingCurrent;
    if (restoreProgress_)
        restoreProgress_->deleteLater();
    setStage(Stage::Idle);
    ui->lblStatus->clear();
    MessageBoxes::showFailure(
        this,
        restoring ? QStringLiteral("The current shop file could not be backed up, so nothing was "
                                   "restored.")
                  : QStringLiteral("The backup could not be made. Earlier backups are as they "
                                   "were."),
        message);
    refresh();
}

void frmBackups::cmdRestore_Click() {
    QTreeWidgetItem* chosen = ui->lvwBackups->currentItem();
    // The stage check stops a second restore or a restore during a backup, and a list with no
    // current row does nothing.
    if (stage_ != Stage::Idle || !chosen)
        return;
    if (chosen->isDisabled()) {
        MessageBoxes::show(
            this, Icon::Exclamation,
            QStringLiteral("This backup cannot be restored: %1.").arg(chosen->toolTip(LastBill)));
        return;
    }
    const QString lastBill = chosen->text(LastBill);
    // For example, Bills 12 and LastBill 40 give "it holds 12 bills, up to bill 40".
    const QString holds =
        lastBill.isEmpty()
            ? QStringLiteral("it holds no bills")
            : QStringLiteral("it holds %1 bills, up to bill %2").arg(chosen->text(Bills), lastBill);
    if (MessageBoxes::show(
            this, Icon::Question,
            QStringLiteral("Restore the backup taken %1?\n\nThe shop file will be replaced by "
                           "this backup: bills saved after it (%2) will no "
                           "longer be in the till. The current file is backed up first. "
                           "Everyone is logged out.")
                .arg(chosen->text(Taken), holds),
            Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    // Kept for backedUp, which starts putInPlace on this path once the current file is saved.
    restoring_ = chosen->data(Taken, kPathRole).toString();
    setStage(Stage::SavingCurrent);
    // An empty cancel text leaves the dialog without a cancel button, and application modality
    // keeps the rest of the program out of reach until the restore ends.
    restoreProgress_ = new QProgressDialog(QStringLiteral("Backing up the current shop file..."),
                                           QString(), 0, 100, this);
    restoreProgress_->setWindowModality(Qt::ApplicationModal);
    restoreProgress_->setMinimumDuration(0);
    restoreProgress_->setValue(0);
    // Every backup stays: the one chosen may be the oldest that a new backup would push out.
    backups::Plan keepAll = service_->plan();
    keepAll.keep = INT_MAX;
    service_->backUp(keepAll);
}

void frmBackups::replaced(const QString& failure) {
    // Only a run started by backedUp during a restore is handled here; any other ran signal is
    // ignored.
    if (stage_ != Stage::Replacing)
        return;
    if (restoreProgress_)
        restoreProgress_->deleteLater();
    // The connection is reopened on either outcome; if the reopen, the durable-writes switch or
    // the settings read throws, settings stays empty.
    std::optional<ShopSettings> settings;
    try {
        db_.reconnect();
        db_.enableDurableWrites();
        if (const std::optional<SettingsRecord> record = settings::load(db_))
            settings = shopsettings::from(*record);
    } catch (const StoreError&) {
    }
    // Back to Idle before close() below, since closeEvent refuses to close in any other stage.
    setStage(Stage::Idle);
    // Without a usable connection and settings the till cannot go on, so the program ends instead
    // of showing the list again.
    if (!settings) {
        MessageBoxes::show(this, Icon::Critical,
                           MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed));
        AppExit::endProgram();
        return;
    }
    if (!failure.isEmpty()) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The backup could not be restored. The shop file is as it was."),
            failure);
        refresh();
        return;
    }
    MessageBoxes::show(this, Icon::Information,
                       QStringLiteral("The backup was restored. Log in to go on."));
    close();
    emit reopened(*settings);
}

void frmBackups::closeEvent(QCloseEvent* event) {
    // A backup or restore under way finishes first; the window's buttons say so by being off.
    if (stage_ != Stage::Idle) {
        // Ignoring the event keeps the window, and with WA_DeleteOnClose the object, alive until
        // stage_ is Idle again.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

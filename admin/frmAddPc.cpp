/*
 * PC pairing window. While it is open, pairing is open on the controller; it closes after a
 * countdown or when Close is pressed. Waiting PCs arrive through pairingCandidate and are listed
 * with their id and code. The chosen PC's code is shown in the same form the PC displays. Pair
 * confirms the chosen ticket as the chosen free computer, then reloads the list of free computers.
 * closeEvent stops the timer and closes pairing whenever the window closes.
 */
#include "admin/frmAddPc.h"
#include "ui_frmAddPc.h"

#include "admin/PcPairing.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/StoreError.h"

#include <QCloseEvent>

using MessageBoxes::Icon;

namespace {
// Item data roles for the ticket, the code and the fingerprint, placed above Qt::UserRole so they
// do not clash with the display roles.
constexpr int kTicketRole = Qt::UserRole + 1;
constexpr int kCodeRole = Qt::UserRole + 2;
constexpr int kFingerprintRole = Qt::UserRole + 3;
} // namespace

frmAddPc::frmAddPc(Database& db, hub::PcControl& control)
    : QWidget(nullptr), ui(new Ui::frmAddPc), db_(db), control_(&control),
      timer_(new QTimer(this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdPair, &QPushButton::clicked, this, &frmAddPc::cmdPair_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->lisCandidates, &QListWidget::currentRowChanged, this, &frmAddPc::showChosenCode);
    WindowKeys::install(this, ui->cmdClose)
        .enter(ui->cmdPair, {ui->lisCandidates, ui->cmbComputer});
    connect(&control, &hub::PcControl::pairingCandidate, this, &frmAddPc::addCandidate);
    loadComputers();
    // Shows the waiting text before any candidate has arrived.
    showChosenCode();

    timer_->setObjectName(QStringLiteral("timCountdown"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &frmAddPc::tick);
    // Ticks once a second. The label is set right away, so the full time shows before the first
    // tick.
    timer_->start();
    ui->lblCountdown->setText(QStringLiteral("Pairing closes in ") +
                              pcpairing::countdownText(secondsLeft_));
    // Pairing opens last, after the candidate slot is connected, so an early candidate still
    // reaches the list.
    control.openPairing();
}

frmAddPc::~frmAddPc() = default;

void frmAddPc::loadComputers() {
    ui->cmbComputer->clear();
    try {
        // Computers already paired on the controller are left out of the choice.
        if (control_)
            ui->cmbComputer->addItems(pcpairing::unpairedComputers(db_, control_->pcs()));
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The computers could not be read."), error);
    }
    // Nothing is preselected, so Pair refuses until a computer has been chosen.
    ui->cmbComputer->setCurrentIndex(-1);
}

void frmAddPc::addCandidate(const hub::PairingCandidate& candidate) {
    // A PC that dialled again waits under its new ticket only.
    for (int row = ui->lisCandidates->count() - 1; row >= 0; --row) {
        if (ui->lisCandidates->item(row)->data(kFingerprintRole).toByteArray() ==
            candidate.fingerprint)
            delete ui->lisCandidates->takeItem(row);
    }
    auto* item = new QListWidgetItem(
        QStringLiteral("%1    %2").arg(candidate.pcId, pcpairing::codeText(candidate.code)));
    item->setData(kTicketRole, candidate.ticket);
    item->setData(kCodeRole, candidate.code);
    item->setData(kFingerprintRole, candidate.fingerprint);
    ui->lisCandidates->addItem(item);
    // Only the first candidate becomes current by itself; later arrivals leave the cashier's
    // choice alone.
    if (!ui->lisCandidates->currentItem())
        ui->lisCandidates->setCurrentRow(0);
    showChosenCode();
}

void frmAddPc::showChosenCode() {
    const QListWidgetItem* chosen = ui->lisCandidates->currentItem();
    ui->lblCode->setText(chosen ? pcpairing::codeText(chosen->data(kCodeRole).toString())
                                : QStringLiteral("Waiting for a PC…"));
}

void frmAddPc::cmdPair_Click() {
    QListWidgetItem* chosen = ui->lisCandidates->currentItem();
    if (!chosen) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("No PC chosen! Run the pairing command on the PC, then "
                                          "choose it here."));
        ui->lisCandidates->setFocus();
        return;
    }
    const QString computer = ui->cmbComputer->currentText();
    if (computer.isEmpty()) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("No computer chosen! Please choose the computer this PC "
                                          "is."));
        ui->cmbComputer->setFocus();
        return;
    }
    if (!control_)
        return;
    // The controller identifies the waiting PC by its ticket, not by its row in the list.
    const int ticket = chosen->data(kTicketRole).toInt();
    if (!control_->confirmPairing(ticket, computer)) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("The PC is no longer waiting! Run the pairing command "
                                          "on it again."));
        // The stale candidate is removed; deleting the item also takes it out of the list widget.
        delete chosen;
        showChosenCode();
        return;
    }
    delete chosen;
    showChosenCode();
    // The computer just paired drops out of the free list.
    loadComputers();
    MessageBoxes::show(this, Icon::Information,
                       QStringLiteral("The PC is paired as %1.").arg(computer));
}

void frmAddPc::tick() {
    --secondsLeft_;
    // The window closes when the count reaches zero, and closing runs closeEvent, which stops the
    // timer.
    if (secondsLeft_ <= 0) {
        close();
        return;
    }
    ui->lblCountdown->setText(QStringLiteral("Pairing closes in ") +
                              pcpairing::countdownText(secondsLeft_));
}

void frmAddPc::closeEvent(QCloseEvent* event) {
    // Runs on every close, whether from the button, the countdown or the window frame, so pairing
    // is closed together with the window.
    timer_->stop();
    if (control_)
        control_->closePairing();
    event->accept();
}

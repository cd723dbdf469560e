/*
 * A window that gathers a new usage, checks it with the StartUsage helpers, stores it with
 * startUsage, then emits usageStarted with the new id and closes. The package and
 * available-computer lists are filled once, at construction, so a computer taken afterwards is
 * only caught when Add stores the usage.
 */
#include "usage/frmAddCustomer.h"
#include "ui_frmAddCustomer.h"

#include "billing/TimeText.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Computers.h"
#include "store/Packages.h"
#include "store/StoreError.h"
#include "usage/StartUsage.h"

using MessageBoxes::Icon;

frmAddCustomer::frmAddCustomer(Database& db, const QDateTime& now)
    : QWidget(nullptr), ui(new Ui::frmAddCustomer), db_(db) {
    ui->setupUi(this);
    // Every close deletes the window, including the close after a successful Add, so no caller may
    // keep a plain pointer to it past that.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdAdd, &QPushButton::clicked, this, &frmAddCustomer::cmdAdd_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmAddCustomer::cmdCancel_Click);
    WindowKeys::install(this, ui->cmdCancel)
        .enter(ui->cmdAdd,
               {ui->txtName, ui->cmbComputer, ui->cmbPackage, ui->txtTime, ui->txtLimit});

    // The proposed start is the time of day of `now`, written by timetext.
    ui->txtTime->setText(timetext::timeOfDayText(now.time()));
    loadLists();
    // An index of -1 selects nothing, so currentText is empty and Add reports EmptyField until the
    // user picks one.
    ui->cmbPackage->setCurrentIndex(-1);
    ui->cmbComputer->setCurrentIndex(-1);
}

frmAddCustomer::~frmAddCustomer() = default;

// A list that cannot be read stays empty; Add then asks for the missing field.
void frmAddCustomer::loadLists() {
    try {
        const QList<PackageRecord> packageList = packages::list(db_);
        // With no packages, the computer list is left empty too.
        if (packageList.isEmpty())
            return;
        for (const PackageRecord& package : packageList)
            ui->cmbPackage->addItem(package.PackageName);
    } catch (const StoreError&) {
        // A package list that cannot be read also skips the computers.
        return;
    }
    try {
        // Only computers reported available are offered.
        for (const ComputerRecord& computer : computers::available(db_))
            ui->cmbComputer->addItem(computer.ComputerNo);
    } catch (const StoreError&) {
    }
}

void frmAddCustomer::cmdAdd_Click() {
    // LimitMinutes keeps its default here and is set from txtLimit only after the other fields
    // pass.
    NewUsage usage{ui->txtName->text(), ui->cmbComputer->currentText(),
                   ui->cmbPackage->currentText(), ui->txtTime->text()};
    switch (checkFields(usage)) {
    case NewUsageFault::EmptyField:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Field(s) empty! Please fill all fields."));
        ui->txtName->setFocus();
        return;
    case NewUsageFault::UnreadableTime:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Invalid start time! Please enter a time of day such "
                                          "as %1.")
                               .arg(timetext::timeOfDayText(QTime(14, 5, 9))));
        ui->txtTime->setFocus();
        return;
    case NewUsageFault::None:
        break;
    }
    const std::optional<std::optional<qint64>> limit = readTimeLimit(ui->txtLimit->text());
    if (!limit) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Invalid time limit! Please enter whole minutes from 1 "
                                          "to %1, or leave it empty for an open usage.")
                               .arg(kMaxLimitMinutes));
        ui->txtLimit->setFocus();
        // Selecting the bad text lets the next keystrokes replace it.
        ui->txtLimit->selectAll();
        return;
    }
    usage.LimitMinutes = *limit;

    StartResult result;
    try {
        result = startUsage(db_, usage);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The usage could not be stored; nothing was saved."), error);
        return;
    }
    switch (result.outcome) {
    case StartResult::Outcome::CounterMissing:
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::systemErrorText(MessageBoxes::SystemError::UsageCounterMissing));
        // The program ends after the message, since no usage number can be issued without the
        // counter.
        AppExit::endProgram();
        return;
    case StartResult::Outcome::ComputerUnavailable:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Computer %1 is not available any more! Please choose "
                                          "another computer.")
                               .arg(usage.ComputerNo));
        // Only the taken computer is dropped from the list; the other entries are not reloaded.
        ui->cmbComputer->removeItem(ui->cmbComputer->currentIndex());
        ui->cmbComputer->setCurrentIndex(-1);
        ui->cmbComputer->setFocus();
        return;
    case StartResult::Outcome::Started:
        break;
    }
    // The signal is emitted before close, so connected slots see the new id while the window still
    // exists.
    emit usageStarted(result.id);
    close();
}

void frmAddCustomer::cmdCancel_Click() {
    close();
}

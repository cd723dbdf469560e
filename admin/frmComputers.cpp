/*
 * Runs the window that lists, adds, renumbers, sets the status of and deletes computers, while
 * computercatalog makes every store decision and every write. This code reads fields, shows
 * answers and reloads the list. Choosing an entry stores its number in selected_ and fills the
 * Details group. Update and Delete then act on selected_, and ClearDetails and LoadList reset both
 * after a change. Each store call catches StoreError and passes it to reportStoreFailure, and
 * reportRefusal turns each refused ComputerChange into a message.
 */
#include "admin/frmComputers.h"
#include "ui_frmComputers.h"

#include "admin/CatalogListModel.h"
#include "admin/ComputerCatalog.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/StoreError.h"
#include "store/UserRights.h"

#include <QPushButton>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// Shown both when the cashier leaves a number field empty and when the catalog answers
// EmptyNumber.
const QString kInvalidNo = QStringLiteral("Invalid Computer No! Please enter a valid computer no.");

// Puts the typed number into the clash message, e.g. "7" gives "Computer No : 7 already in
// database. Please enter another Computer No.".
QString takenText(const QString& number) {
    return QStringLiteral("Computer No : ") + number +
           QStringLiteral(" already in database. Please enter another Computer No.");
}
} // namespace

// The object name marks the button, so a second call finds it and returns, and the button is added
// at most once. The button only emits addPcRequested; whatever is connected to that signal does
// the rest.
void frmComputers::offerAddPc() {
    if (findChild<QPushButton*>(QStringLiteral("cmdAddPc")))
        return;
    auto* addPc = new QPushButton(QStringLiteral("Add &PC"), this);
    addPc->setObjectName(QStringLiteral("cmdAddPc"));
    addPc->setAutoDefault(false);
    ui->layoutGroups->addWidget(addPc);
    connect(addPc, &QPushButton::clicked, this, &frmComputers::addPcRequested);
}

frmComputers::frmComputers(Database& db, const Session& session)
    : QWidget(nullptr), ui(new Ui::frmComputers), db_(db), session_(session),
      list_(new CatalogListModel(computercatalog::pageReader(db), this)) {
    ui->setupUi(this);
    // Closing deletes the window, and with it list_, which is parented to it.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->lisComputers->setModel(list_);

    // A click or a move with the keys chooses an entry; the view's own pick of a current row
    // when it gets the focus does not.
    connect(ui->lisComputers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (selected.indexes().isEmpty())
                    return;
                // The entry is remembered so that the clicked signal from this same click can see
                // it was already handled.
                justChosen_ = selected.indexes().first();
                lisComputers_Click(justChosen_);
            });
    // A click on the entry already chosen fills the fields again.
    connect(ui->lisComputers, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // justChosen_ is cleared here, so a later click on the same entry, which changes no
        // selection, reaches lisComputers_Click and refills the fields from the store.
        if (index == justChosen_) {
            justChosen_ = QModelIndex();
            return;
        }
        lisComputers_Click(index);
    });
    // Failures while the model pages through the table arrive as a signal and are shown like any
    // other store failure.
    connect(list_, &CatalogListModel::failed, this, &frmComputers::reportStoreFailure);
    connect(ui->cmdAdd, &QPushButton::clicked, this, &frmComputers::cmdAdd_Click);
    connect(ui->cmdClear, &QPushButton::clicked, this, &frmComputers::cmdClear_Click);
    connect(ui->cmdUpdate, &QPushButton::clicked, this, &frmComputers::cmdUpdate_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmComputers::cmdDelete_Click);
    // Enter in a Details field presses Update, and Enter in a new-computer field presses Add.
    WindowKeys::install(this)
        .enter(ui->cmdUpdate, {ui->txtComputerNo, ui->cmbStatus})
        .enter(ui->cmdAdd, {ui->txtComputerNoNew, ui->cmbStatusNew});

    // Both combo boxes offer the same two status words. Index -1 leaves them blank, and a blank
    // status is later stored as kAvailable.
    const QStringList words = {QString::fromLatin1(computercatalog::kAvailable),
                               QString::fromLatin1(computercatalog::kBusy)};
    ui->cmbStatus->addItems(words);
    ui->cmbStatusNew->addItems(words);
    ui->cmbStatus->setCurrentIndex(-1);
    ui->cmbStatusNew->setCurrentIndex(-1);

    // Cleared before the try, so a StoreError while loading leaves the add controls disabled.
    mayAdd_ = false;
    try {
        LoadList();
        // mayAdd_ is fixed here for the life of the window. cmdAdd_Click hands this value to add
        // instead of asking again.
        mayAdd_ = computercatalog::mayAdd(db_, session_);
        if (!userrights::allowed(db_, session_, UserRight::ManageCatalog)) {
            // Deleting is refused alike; its button says why once a computer is chosen.
            const QString refusal = userrights::refusalText(UserRight::ManageCatalog);
            ui->cmdDelete->setToolTip(refusal);
            // The Add button gets the refusal tooltip only when adding is also refused. Deleting
            // is governed by the right alone.
            if (!mayAdd_)
                ui->cmdAdd->setToolTip(refusal);
        }
    } catch (const StoreError& error) {
        reportStoreFailure(QString::fromUtf8(error.what()));
    }
    // Runs after the try whether or not it failed, so the four add controls are enabled or
    // disabled together.
    for (QWidget* control :
         {static_cast<QWidget*>(ui->txtComputerNoNew), static_cast<QWidget*>(ui->cmbStatusNew),
          static_cast<QWidget*>(ui->cmdAdd), static_cast<QWidget*>(ui->cmdClear)})
        control->setEnabled(mayAdd_);
}

frmComputers::~frmComputers() = default;

void frmComputers::LoadList() {
    // An index from before the reload must not match a click afterwards, so the marker is cleared
    // before the model is refilled.
    justChosen_ = QModelIndex();
    list_->reload();
}

// Returns true when the number may be used. With except left empty, no existing number is exempt.
bool frmComputers::CheckNo(const QString& number, const std::optional<QString>& except) {
    return computercatalog::isFree(db_, number, except);
}

void frmComputers::lisComputers_Click(const QModelIndex& index) {
    // selected_ and the number field are set before the store is asked, so a failed select leaves
    // the entry shown but with Update and Delete switched off.
    const QString number = list_->nameAt(index.row());
    selected_ = number;
    ui->txtComputerNo->setText(number);
    try {
        const auto selection = computercatalog::select(db_, number, session_);
        ui->cmdUpdate->setEnabled(selection.mayUpdate);
        ui->cmdDelete->setEnabled(selection.mayDelete);
        // With no status word in the record, the combo keeps whatever it showed before.
        if (selection.statusWord)
            ui->cmbStatus->setCurrentText(*selection.statusWord);
    } catch (const StoreError& error) {
        ui->cmdUpdate->setEnabled(false);
        ui->cmdDelete->setEnabled(false);
        reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmComputers::cmdAdd_Click() {
    const QString number = ui->txtComputerNoNew->text();
    if (number.isEmpty()) {
        MessageBoxes::show(this, Icon::Exclamation, kInvalidNo);
        return;
    }
    try {
        // This check gives the friendly message early; add may still refuse with NumberTaken,
        // EmptyNumber or NotAllowed, and reportRefusal reports it.
        if (!CheckNo(number)) {
            MessageBoxes::show(this, Icon::Exclamation, takenText(number));
            ui->txtComputerNoNew->setFocus();
            return;
        }
        // A blank status is set to Available in the combo itself, so the stored status is visible
        // before saving.
        if (ui->cmbStatusNew->currentText().isEmpty())
            ui->cmbStatusNew->setCurrentText(QString::fromLatin1(computercatalog::kAvailable));
        const ComputerChange change =
            computercatalog::add(db_, number, ui->cmbStatusNew->currentText(), mayAdd_);
        if (reportRefusal(change, number)) {
            if (change == ComputerChange::NumberTaken)
                ui->txtComputerNoNew->setFocus();
            return;
        }
        // The fields are reset only on success, so after a refusal the typed values stay for
        // correction.
        ui->txtComputerNoNew->clear();
        ui->cmbStatusNew->setCurrentIndex(-1);
        LoadList();
    } catch (const StoreError& error) {
        reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmComputers::cmdClear_Click() {
    ui->txtComputerNoNew->clear();
    ui->cmbStatusNew->setCurrentIndex(-1);
}

void frmComputers::cmdUpdate_Click() {
    const QString number = ui->txtComputerNo->text();
    if (number.isEmpty()) {
        MessageBoxes::show(this, Icon::Exclamation, kInvalidNo);
        ui->txtComputerNo->setFocus();
        return;
    }
    try {
        // The computer's own number, in any letter case, is no clash.
        if (!CheckNo(number, selected_)) {
            MessageBoxes::show(this, Icon::Exclamation, takenText(number));
            ui->txtComputerNo->setFocus();
            return;
        }
        // UpdateDB runs inside this try, so its StoreError is caught here.
        UpdateDB();
    } catch (const StoreError& error) {
        reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmComputers::UpdateDB() {
    if (ui->cmbStatus->currentText().isEmpty())
        ui->cmbStatus->setCurrentText(QString::fromLatin1(computercatalog::kAvailable));
    // The old number, selected_, finds the row, and the typed number becomes its new number.
    const ComputerChange change = computercatalog::update(db_, selected_, ui->txtComputerNo->text(),
                                                          ui->cmbStatus->currentText());
    if (reportRefusal(change, ui->txtComputerNo->text())) {
        if (change == ComputerChange::NumberTaken)
            ui->txtComputerNo->setFocus();
        // The computer vanished after it was chosen, so the stale Details are dropped and the list
        // is reread. After any other refusal the fields stay as typed.
        if (change == ComputerChange::NotFound) {
            ClearDetails();
            LoadList();
        }
        return;
    }
    // On success the Details are cleared before the message and the list is reloaded after it.
    ClearDetails();
    MessageBoxes::show(this, Icon::Information,
                       QStringLiteral("Computer details sucessfully updated!"));
    LoadList();
}

void frmComputers::cmdDelete_Click() {
    // The default answer is No. Anything but Yes, including closing the box, leaves the computer
    // alone.
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure you want to delete the selected computer?"),
                           Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    try {
        const ComputerChange change = computercatalog::remove(db_, selected_, session_);
        // A computer that is already gone needs no word: the list shows it.
        if (change != ComputerChange::NotFound && reportRefusal(change, selected_))
            return;
        ClearDetails();
        LoadList();
    } catch (const StoreError& error) {
        reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

// Update and Delete stay disabled, and nothing is targeted, until another entry is chosen.
void frmComputers::ClearDetails() {
    ui->txtComputerNo->clear();
    ui->cmbStatus->setCurrentIndex(-1);
    ui->cmdUpdate->setEnabled(false);
    ui->cmdDelete->setEnabled(false);
    selected_.clear();
}

// Returns false only for Done. Every listed refusal shows one message and returns true.
bool frmComputers::reportRefusal(ComputerChange change, const QString& number) {
    switch (change) {
    case ComputerChange::Done:
        return false;
    case ComputerChange::EmptyNumber:
        MessageBoxes::show(this, Icon::Exclamation, kInvalidNo);
        break;
    case ComputerChange::NumberTaken:
        MessageBoxes::show(this, Icon::Exclamation, takenText(number));
        break;
    case ComputerChange::InUse:
        // A usage started since the entry was chosen.
        ui->cmdUpdate->setEnabled(false);
        ui->cmdDelete->setEnabled(false);
        // The message names selected_, the stored number, not the number typed into the field.
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Computer No : ") + selected_ +
                               QStringLiteral(" is in use. It can be changed when its usage "
                                              "has ended."));
        break;
    case ComputerChange::NotFound:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Computer No : ") + selected_ +
                               QStringLiteral(" is no longer in database."));
        break;
    case ComputerChange::NotAllowed:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Only the administrator can add or delete computers."));
        break;
    }
    return true;
}

// Every store failure gets the same fixed sentence, with the error text passed as the reason.
void frmComputers::reportStoreFailure(const QString& reason) {
    MessageBoxes::showFailure(
        this, QStringLiteral("The database could not complete this action; nothing was changed."),
        reason);
}

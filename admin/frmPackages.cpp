/*
 * Runs the package list window. Choosing an entry fills the fields and sets selected_, Update and
 * Delete act on that name through packagecatalog, and Add opens a separate frmAddPackage window
 * while this one is disabled. PackageForm form_ handles empty and clashing names, defaults, charge
 * and discount parsing, refusal messages and store failures. Selection follows the same
 * justChosen_ scheme as frmComputers, so one click fills the fields once.
 */
#include "admin/frmPackages.h"
#include "ui_frmPackages.h"

#include "admin/CatalogListModel.h"
#include "admin/PackageCatalog.h"
#include "admin/frmAddPackage.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/StoreError.h"
#include "store/UserRights.h"

#include <QCloseEvent>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

frmPackages::frmPackages(Database& db, const Session& session, const ShopSettings& settings)
    : QWidget(nullptr), ui(new Ui::frmPackages), db_(db), session_(session), settings_(settings),
      list_(new CatalogListModel(packagecatalog::pageReader(db), this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // form_ is bound to this window and its four fields before any connection that calls it.
    form_ = {this, ui->txtPackageName, ui->txtCharge, ui->txtDiscount, ui->txtNotes};
    ui->lisPackages->setModel(list_);

    // A click or a move with the keys chooses an entry; the view's own pick of a current row
    // when it gets the focus does not.
    connect(ui->lisPackages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (selected.indexes().isEmpty())
                    return;
                // Remembered so the clicked signal from the same click is not handled twice.
                justChosen_ = selected.indexes().first();
                lisPackages_Click(justChosen_);
            });
    // A click on the entry already chosen fills the fields again.
    connect(ui->lisPackages, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A repeat click on the chosen entry changes no selection, so it is handled here once the
        // marker is cleared.
        if (index == justChosen_) {
            justChosen_ = QModelIndex();
            return;
        }
        lisPackages_Click(index);
    });
    connect(list_, &CatalogListModel::failed, this,
            [this](const QString& reason) { form_.reportStoreFailure(reason); });
    connect(ui->cmdUpdate, &QPushButton::clicked, this, &frmPackages::cmdUpdate_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmPackages::cmdDelete_Click);
    connect(ui->cmdAdd, &QPushButton::clicked, this, &frmPackages::cmdAdd_Click);
    WindowKeys::install(this).enter(
        ui->cmdUpdate, {ui->txtPackageName, ui->txtCharge, ui->txtDiscount, ui->txtNotes});

    // The label uses the currency unit from the settings copied at opening. Later changes to the
    // settings are not shown until the window is reopened.
    ui->lblCharge->setText(PackageForm::chargeLabelText(settings_.currencyUnit));
    try {
        // Deleting is refused alike; its button says why once a package is chosen.
        if (!packagecatalog::mayAdd(db_, session_)) {
            // If mayAdd throws, Add is disabled without the refusal tooltip.
            ui->cmdAdd->setEnabled(false);
            for (QWidget* refused : {ui->cmdAdd, ui->cmdDelete})
                refused->setToolTip(userrights::refusalText(UserRight::ManageCatalog));
        }
    } catch (const StoreError& error) {
        ui->cmdAdd->setEnabled(false);
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
    }
    // Outside the try, because LoadPackages catches its own StoreError.
    LoadPackages();
}

frmPackages::~frmPackages() = default;

void frmPackages::LoadPackages() {
    // Indexes from before the reload must not match later clicks.
    justChosen_ = QModelIndex();
    try {
        list_->reload();
    } catch (const StoreError& error) {
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

bool frmPackages::CheckPackageName(const QString& name, const std::optional<QString>& except) {
    return packagecatalog::isFree(db_, name, except);
}

bool frmPackages::SetCharge() {
    return form_.SetCharge();
}

bool frmPackages::SetDiscount() {
    return form_.SetDiscount();
}

void frmPackages::lisPackages_Click(const QModelIndex& index) {
    const QString name = list_->nameAt(index.row());
    selected_ = name;
    ui->txtPackageName->setText(name);
    try {
        const auto selection = packagecatalog::select(db_, name, session_);
        ui->cmdUpdate->setEnabled(selection.mayUpdate);
        ui->cmdDelete->setEnabled(selection.mayDelete);
        // Focus moves to the name only when the package may be changed.
        if (selection.mayUpdate)
            ui->txtPackageName->setFocus();
        // Without a record, ID, charge, notes and discount keep the values they had.
        if (const auto& row = selection.record) {
            ui->txtID->setText(QString::number(row->ID));
            ui->txtCharge->setText(row->Charge);
            ui->txtNotes->setText(row->PackageNotes);
            ui->txtDiscount->setText(row->PackageDiscount);
        }
    } catch (const StoreError& error) {
        ui->cmdUpdate->setEnabled(false);
        ui->cmdDelete->setEnabled(false);
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmPackages::cmdUpdate_Click() {
    if (!form_.checkNameNotEmpty())
        return;
    try {
        // The package's own name, in any letter case, is no clash.
        if (!form_.checkNameFree(CheckPackageName(ui->txtPackageName->text(), selected_)))
            return;
        UpdateDB();
    } catch (const StoreError& error) {
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmPackages::UpdateDB() {
    // Defaults are filled in first. form_.input() is read only after both charge and discount are
    // accepted.
    form_.fillDefaults();
    if (!SetCharge() || !SetDiscount())
        return;
    const PackageChange change = packagecatalog::update(db_, selected_, form_.input());
    // The buttons are disabled before reportRefusal shows its box, so they are already off while
    // the message is on screen.
    if (change == PackageChange::InUse) {
        ui->cmdUpdate->setEnabled(false);
        ui->cmdDelete->setEnabled(false);
    }
    if (form_.reportRefusal(change, selected_))
        return;
    ClearFields();
    MessageBoxes::show(this, Icon::Information,
                       QStringLiteral("Package details sucessfully updated!"));
    LoadPackages();
}

void frmPackages::cmdDelete_Click() {
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure you want to delete the selected package?"),
                           Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    try {
        const PackageChange change = packagecatalog::remove(db_, selected_, session_);
        if (change == PackageChange::InUse) {
            ui->cmdUpdate->setEnabled(false);
            ui->cmdDelete->setEnabled(false);
        }
        // A package that is already gone needs no word: the list shows it.
        if (change != PackageChange::NotFound && form_.reportRefusal(change, selected_))
            return;
        ClearFields();
        LoadPackages();
    } catch (const StoreError& error) {
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmPackages::cmdAdd_Click() {
    // If the add window could not load, it is deleted at once and this window stays as it was.
    auto* add = new frmAddPackage(db_, session_, settings_);
    if (!add->loaded()) {
        delete add;
        return;
    }
    addWindow_ = add;
    connect(add, &frmAddPackage::packageAdded, this, &frmPackages::LoadPackages);
    // This window is enabled again only when the add window object is destroyed, not merely
    // hidden.
    connect(add, &QObject::destroyed, this, [this] { setEnabled(true); });
    add->show();
    add->raise();
    add->activateWindow();
    setEnabled(false);
}

// The list cannot go while its add window is open; the add window comes to the front instead.
void frmPackages::closeEvent(QCloseEvent* event) {
    // addWindow_ becomes null once the add window is destroyed, so closing is then allowed.
    if (addWindow_) {
        event->ignore();
        addWindow_->raise();
        addWindow_->activateWindow();
        return;
    }
    event->accept();
}

// The ID field is cleared too, so no ID from the previous package remains.
void frmPackages::ClearFields() {
    for (QLineEdit* field :
         {ui->txtID, ui->txtPackageName, ui->txtCharge, ui->txtDiscount, ui->txtNotes})
        field->clear();
    ui->cmdUpdate->setEnabled(false);
    ui->cmdDelete->setEnabled(false);
    selected_.clear();
}

/*
 * Edits the shop settings in one tabbed window. The constructor loads the stored record, converts
 * it with settingsform::fromRecord and shows it. Save reads the widgets into a SettingsForm,
 * validates it, writes it back, saves it through settingsform::save, emits saved with the
 * resulting ShopSettings and closes. readForm and showForm are the only places that map widgets to
 * SettingsForm fields, so any new setting needs both. A missing settings record, whether at
 * opening or at saving, shows a support error and ends the program.
 */
#include "admin/frmSettings.h"
#include "ui_frmSettings.h"

#include "admin/AboutLinks.h"
#include "admin/UrlOpener.h"
#include "admin/frmAbout.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Settings.h"
#include "store/StoreError.h"
#include "store/UserRights.h"

using MessageBoxes::Icon;
using settingsform::Check;

frmSettings::frmSettings(Database& db, const Session& session, QString programDir)
    : QWidget(nullptr), ui(new Ui::frmSettings), db_(db), session_(session),
      programDir_(std::move(programDir)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmSettings::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, &frmSettings::cmdHelp_Click);
    connect(ui->cmdAbout, &QPushButton::clicked, this, &frmSettings::cmdAbout_Click);
    // The spin box accepts 0 up to kMaxMarkAfterMinutes.
    ui->spnMarkAfterMinutes->setRange(0, settingsform::kMaxMarkAfterMinutes);
    // Each paper choice carries its stored value as item data. readForm and showForm match that
    // data, not the item's position.
    for (const auto& [paper, name] :
         {std::pair{ReceiptPaper::PrinterPage, "Page of the default printer"},
          {ReceiptPaper::Roll80, "80 mm roll"},
          {ReceiptPaper::Roll58, "58 mm roll"}})
        ui->cmbReceiptPaper->addItem(QString::fromLatin1(name), receiptpaper::stored(paper));
    WindowKeys::install(this, ui->cmdCancel).enter(ui->cmdSave, {ui->tabSettings});

    // A read failure and an absent record are kept apart: the first shows the error, the second
    // ends the program. Both return early, so ready_ is set only when the form was filled.
    std::optional<SettingsRecord> record;
    try {
        record = settings::load(db_);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The settings could not be read."), error);
        return;
    }
    if (!record) {
        settingsMissing();
        return;
    }
    showForm(settingsform::fromRecord(*record));
    ready_ = true;
}

frmSettings::~frmSettings() = default;

void frmSettings::settingsMissing() {
    MessageBoxes::show(this, Icon::Critical,
                       MessageBoxes::supportErrorText(MessageBoxes::SupportError::SettingsMissing));
    // Called after the message, so the cashier sees why the program ends.
    AppExit::endProgram();
}

SettingsForm frmSettings::readForm() const {
    SettingsForm form;
    form.shopName = ui->txtShopName->text();
    form.address1 = ui->txtAddress1->text();
    form.address2 = ui->txtAddress2->text();
    form.tp = ui->txtTP->text();
    form.footer1 = ui->txtFooter1->text();
    form.footer2 = ui->txtFooter2->text();
    form.currencyUnit = ui->txtCurrencyUnit->text();
    form.discount = ui->txtDiscount->text();
    form.printShopName = ui->chkShopName->isChecked();
    form.printAddress = ui->chkAddress->isChecked();
    form.printTP = ui->chkTP->isChecked();
    // The enabled states are read back too, so showForm can keep a switched-off box off.
    form.printAddressEnabled = ui->chkAddress->isEnabled();
    form.printTPEnabled = ui->chkTP->isEnabled();
    const QRadioButton* options[] = {ui->opt0, ui->opt1, ui->opt2, ui->opt3};
    // If no option is checked, roundPlaces keeps the value SettingsForm starts with.
    for (int places = 0; places <= 3; ++places) {
        if (options[places]->isChecked())
            form.roundPlaces = places;
    }
    form.markAfterMinutes = ui->spnMarkAfterMinutes->value();
    form.receiptPaper = receiptpaper::fromStored(ui->cmbReceiptPaper->currentData().toLongLong());
    form.discountLimit = ui->spnDiscountLimit->value();
    form.denominations = ui->txtDenominations->text();
    return form;
}

void frmSettings::showForm(const SettingsForm& form) {
    ui->txtShopName->setText(form.shopName);
    ui->txtAddress1->setText(form.address1);
    ui->txtAddress2->setText(form.address2);
    ui->txtTP->setText(form.tp);
    ui->txtFooter1->setText(form.footer1);
    ui->txtFooter2->setText(form.footer2);
    ui->txtCurrencyUnit->setText(form.currencyUnit);
    ui->txtDiscount->setText(form.discount);
    ui->chkShopName->setChecked(form.printShopName);
    ui->chkAddress->setChecked(form.printAddress);
    ui->chkTP->setChecked(form.printTP);
    // Once switched off for want of text, a check box stays off while the window is open.
    if (!form.printAddressEnabled)
        ui->chkAddress->setEnabled(false);
    if (!form.printTPEnabled)
        ui->chkTP->setEnabled(false);
    QRadioButton* options[] = {ui->opt0, ui->opt1, ui->opt2, ui->opt3};
    // A value outside 0 to 3 leaves the rounding options as they were.
    if (form.roundPlaces >= 0 && form.roundPlaces <= 3)
        options[form.roundPlaces]->setChecked(true);
    ui->spnMarkAfterMinutes->setValue(form.markAfterMinutes);
    // findData gives -1 for a value not in the list, which leaves the combo blank.
    ui->cmbReceiptPaper->setCurrentIndex(
        ui->cmbReceiptPaper->findData(receiptpaper::stored(form.receiptPaper)));
    ui->spnDiscountLimit->setValue(form.discountLimit);
    ui->txtDenominations->setText(form.denominations);
}

// Switches to the tab that holds the field first, so the focus lands on a visible widget.
void frmSettings::focusField(QWidget* field) {
    for (int i = 0; i < ui->tabSettings->count(); ++i) {
        if (ui->tabSettings->widget(i)->isAncestorOf(field))
            ui->tabSettings->setCurrentIndex(i);
    }
    field->setFocus();
}

bool frmSettings::ValidateData() {
    // form is a modifiable copy. Any change ValidateData makes to it is shown in the widgets
    // before a message appears, and cmdSave_Click's second readForm picks those values up.
    SettingsForm form = readForm();
    const Check check = settingsform::ValidateData(form);
    showForm(form);
    switch (check) {
    case Check::InvalidShopName:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Invalid Shopname! Please enter a valid shopname."));
        focusField(ui->txtShopName);
        return false;
    case Check::InvalidCurrencyUnit:
        MessageBoxes::show(
            this, Icon::Exclamation,
            QStringLiteral("Invalid Currency Unit! Please enter a valid currency unit."));
        focusField(ui->txtCurrencyUnit);
        return false;
    case Check::InvalidDiscount:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Invalid amount! Please enter a valid data."));
        focusField(ui->txtDiscount);
        return false;
    case Check::InvalidDenominations:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Invalid notes and coins! Please enter amounts above 0, "
                                          "each once, separated by spaces (e.g. 100 50 20 10)."));
        focusField(ui->txtDenominations);
        return false;
    case Check::Valid:
        break;
    }
    return true;
}

void frmSettings::cmdSave_Click() {
    if (!ValidateData())
        return;
    std::variant<ShopSettings, settingsform::SaveRefusal> saved;
    try {
        saved = settingsform::save(db_, session_, readForm());
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The settings could not be saved; nothing was changed."), error);
        return;
    }
    // On NotAllowed the window stays open with the values as typed. The other refusal means the
    // record is gone, which ends the program.
    if (const auto* refusal = std::get_if<settingsform::SaveRefusal>(&saved)) {
        if (*refusal == settingsform::SaveRefusal::NotAllowed)
            MessageBoxes::show(this, Icon::Exclamation,
                               userrights::refusalText(UserRight::ChangeSettings));
        else
            settingsMissing();
        return;
    }
    // this-> is needed because the local variable saved hides the signal of the same name.
    emit this->saved(std::get<ShopSettings>(saved));
    close();
}

void frmSettings::cmdCancel_Click() {
    close();
}

void frmSettings::cmdHelp_Click() {
    UrlOpener::open(helpDocument(programDir_));
}

void frmSettings::cmdAbout_Click() {
    // One About window is created on first use and then brought to the front on later clicks.
    if (!about_)
        about_ = new frmAbout;
    about_->show();
    about_->raise();
    about_->activateWindow();
}

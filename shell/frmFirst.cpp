#include "shell/frmFirst.h"
#include "ui_frmFirst.h"

#include "shell/AppExit.h"
#include "shell/FirstRunSetup.h"
#include "shell/MessageBoxes.h"
#include "shell/frmSplash.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/StoreError.h"

#include <QCloseEvent>
#include <QLineEdit>

using MessageBoxes::Icon;

namespace {
FirstRunDetails detailsFrom(const Ui::frmFirst& ui) {
    return {ui.txtShopName->text(), ui.txtTP->text(),           ui.txtAddress1->text(),
            ui.txtAddress2->text(), ui.txtCurrencyUnit->text(), ui.txtUsername->text(),
            ui.txtPassword->text(), ui.txtEmail->text()};
}
} // namespace

frmFirst::frmFirst(Database& db, QString programDir)
    : QWidget(nullptr), ui(new Ui::frmFirst), db_(db), programDir_(std::move(programDir)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    alignFieldsAcrossGroups();
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmFirst::cmdNext_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmFirst::cmdCancel_Click);
    // Enter in any field is Next, which checks every field first. Escape is left alone: Cancel
    // ends the program and would throw away everything typed.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        connect(field, &QLineEdit::returnPressed, ui->cmdNext, &QPushButton::click);
}

frmFirst::~frmFirst() = default;

// Each group lays out its own labels; one shared label width makes the fields of all three start
// and end on the same lines.
void frmFirst::alignFieldsAcrossGroups() {
    const QList<QLabel*> labels = {ui->lblShopName, ui->lblTP,           ui->lblAddress1,
                                   ui->lblAddress2, ui->lblCurrencyUnit, ui->lblUsername,
                                   ui->lblPassword, ui->lblEmail};
    int widest = 0;
    for (const QLabel* label : labels)
        widest = qMax(widest, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(widest);
}

bool frmFirst::ValidateFields() const {
    return detailsFrom(*ui).allFilled();
}

void frmFirst::cmdNext_Click() {
    if (!ValidateFields()) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Please fill all field(s) correctly!"));
        return;
    }
    FirstRunResult result;
    std::optional<ShopSettings> settings;
    try {
        result = storeFirstRun(db_, detailsFrom(*ui));
        if (const std::optional<SettingsRecord> record = settings::load(db_))
            settings = shopsettings::from(*record);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The setup could not be stored; nothing was saved."), error);
        return;
    }
    if (result == FirstRunResult::SettingsMissing || !settings) {
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::SettingsMissing));
        AppExit::endProgram();
        return;
    }
    (new frmSplash(db_, *settings, programDir_))->show();
    finished_ = true;
    close();
}

void frmFirst::cmdCancel_Click() {
    AppExit::endProgram();
}

// The close box cancels the setup like the Cancel button.
void frmFirst::closeEvent(QCloseEvent* event) {
    if (!finished_ && !AppExit::requested())
        AppExit::endProgram();
    event->accept();
}

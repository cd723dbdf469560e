/*
 * Add-package window. The constructor proposes the next package number; if it cannot, it reports
 * why and leaves loaded() false. Add checks the name locally, asks the store whether the name is
 * free, fills defaults and checks the amounts. Everything is then handed to packagecatalog::add.
 * Every message and focus move goes through form_, which points at this window's fields. On
 * success the window emits packageAdded and closes.
 */
#include "admin/frmAddPackage.h"
#include "ui_frmAddPackage.h"

#include "admin/PackageCatalog.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/StoreError.h"

#include <QKeyEvent>

using MessageBoxes::Icon;

frmAddPackage::frmAddPackage(Database& db, const Session& session, const ShopSettings& settings)
    : QWidget(nullptr), ui(new Ui::frmAddPackage), db_(db), session_(session) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // form_ is filled after setupUi, because it needs the line edits that setupUi creates.
    form_ = {this, ui->txtPackageName, ui->txtCharge, ui->txtDiscount, ui->txtNotes};
    connect(ui->cmdAdd, &QPushButton::clicked, this, &frmAddPackage::cmdAdd_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmAddPackage::cmdCancel_Click);
    // Watches Cancel for the Tab key that wraps the focus back to the name field.
    ui->cmdCancel->installEventFilter(this);
    WindowKeys::install(this, ui->cmdCancel)
        .enter(ui->cmdAdd,
               {ui->txtID, ui->txtPackageName, ui->txtCharge, ui->txtDiscount, ui->txtNotes});

    ui->lblCharge->setText(PackageForm::chargeLabelText(settings.currencyUnit));
    std::optional<qint64> proposed;
    try {
        proposed = packagecatalog::proposedNumber(db_);
    } catch (const StoreError& error) {
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
        return;
    }
    // No number at all means the counter record is missing, which ends the program.
    if (!proposed) {
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::CounterMissing));
        AppExit::endProgram();
        return;
    }
    // The proposed number is shown, and add() later reads it back from this field.
    ui->txtID->setText(QString::number(*proposed));
    ui->txtPackageName->setFocus();
    loaded_ = true;
}

frmAddPackage::~frmAddPackage() = default;

bool frmAddPackage::CheckPackageName(const QString& name) {
    return packagecatalog::isFree(db_, name);
}

bool frmAddPackage::SetCharge() {
    return form_.SetCharge();
}

bool frmAddPackage::SetDiscount() {
    return form_.SetDiscount();
}

void frmAddPackage::cmdAdd_Click() {
    if (!form_.checkNameNotEmpty())
        return;
    try {
        // The free-name check queries the store, so it sits inside the try; an empty name never
        // reaches it.
        if (!form_.checkNameFree(CheckPackageName(ui->txtPackageName->text())))
            return;
        UpdateDB();
    } catch (const StoreError& error) {
        form_.reportStoreFailure(QString::fromUtf8(error.what()));
    }
}

void frmAddPackage::UpdateDB() {
    form_.fillDefaults();
    // Charge is checked first, so only the first failing amount is reported.
    if (!SetCharge() || !SetDiscount())
        return;
    // The package and its number are stored together; the counter moves only with them.
    const PackageChange change =
        packagecatalog::add(db_, ui->txtID->text().toLongLong(), form_.input(), session_);
    // A refusal keeps the window open with its message shown; only Done goes on to emit and close.
    if (form_.reportRefusal(change, QString()))
        return;
    emit packageAdded();
    close();
}

void frmAddPackage::cmdCancel_Click() {
    close();
}

// Tabbing on from Cancel, the last control, goes back to the package name.
bool frmAddPackage::eventFilter(QObject* watched, QEvent* event) {
    // Only a plain Tab wraps around; Shift+Tab and other keys go on to the default handling.
    if (watched == ui->cmdCancel && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            ui->txtPackageName->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

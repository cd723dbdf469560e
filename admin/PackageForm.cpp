/*
 * Gives the package windows one set of field checks and refusal messages. Each check either passes
 * silently, or shows an exclamation box and puts the focus on the field to correct, so the caller
 * only has to stop on false. Amount checks defer to packagecatalog::amountPasses, while name
 * checks take the store's answer as a plain bool. reportRefusal turns a PackageChange from the
 * store into the matching message and ends the program when the counter record is missing.
 * reportStoreFailure shows the store's technical reason under a fixed sentence.
 */
#include "admin/PackageForm.h"

#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"

#include <QLineEdit>

using MessageBoxes::Icon;

namespace {
const QString kInvalidName =
    QStringLiteral("Invalid Package Name! Please enter a valid package name");
const QString kInvalidCharge =
    QStringLiteral("Invalid amount! Please enter a valid amount for charge.");
const QString kInvalidDiscount =
    QStringLiteral("Invalid amount! Please enter a valid amount for discount.");

// Shared tail of every failed check: the message comes first, then the focus goes to the field the
// cashier must correct.
void refuse(QWidget* window, QLineEdit* field, const QString& message) {
    MessageBoxes::show(window, Icon::Exclamation, message);
    field->setFocus();
}

// Charge and discount use the same test on the field's text; only the message shown on failure
// differs.
bool checkAmount(QWidget* window, QLineEdit* field, const QString& message) {
    if (packagecatalog::amountPasses(field->text()))
        return true;
    refuse(window, field, message);
    return false;
}
} // namespace

QString PackageForm::chargeLabelText(const QString& currencyUnit) {
    return QStringLiteral("Charge[1 H] (") + currencyUnit + QStringLiteral(")");
}

QString PackageForm::takenText(const QString& name) {
    return QStringLiteral("Package Name : ") + name +
           QStringLiteral(" already in database. Please enter another Package Name.");
}

PackageInput PackageForm::input() const {
    return {txtPackageName->text(), txtCharge->text(), txtDiscount->text(), txtNotes->text()};
}

void PackageForm::fillDefaults() {
    // Only notes and discount are written back, so a defaulted discount such as "0" is what
    // SetDiscount checks next; name and charge stay as typed.
    const PackageInput filled = packagecatalog::withDefaults(input());
    txtNotes->setText(filled.notes);
    txtDiscount->setText(filled.discount);
}

bool PackageForm::checkNameNotEmpty() {
    if (!txtPackageName->text().isEmpty())
        return true;
    refuse(window, txtPackageName, kInvalidName);
    return false;
}

bool PackageForm::checkNameFree(bool isFree) {
    if (isFree)
        return true;
    // The message quotes the name as it is currently typed in the field.
    refuse(window, txtPackageName, takenText(txtPackageName->text()));
    return false;
}

bool PackageForm::SetCharge() {
    return checkAmount(window, txtCharge, kInvalidCharge);
}

bool PackageForm::SetDiscount() {
    return checkAmount(window, txtDiscount, kInvalidDiscount);
}

bool PackageForm::reportRefusal(PackageChange change, const QString& selected) {
    // Done is the only case that returns false, which tells the caller to carry on; every other
    // case means stop.
    switch (change) {
    case PackageChange::Done:
        return false;
    case PackageChange::NotFound:
        // Nothing matched the selected name; nothing was written and there is nothing to say.
        return true;
    case PackageChange::EmptyName:
        refuse(window, txtPackageName, kInvalidName);
        return true;
    case PackageChange::NameTaken:
        refuse(window, txtPackageName, takenText(txtPackageName->text()));
        return true;
    case PackageChange::ChargeInvalid:
        refuse(window, txtCharge, kInvalidCharge);
        return true;
    case PackageChange::DiscountInvalid:
        refuse(window, txtDiscount, kInvalidDiscount);
        return true;
    case PackageChange::InUse:
        MessageBoxes::show(window, Icon::Exclamation,
                           QStringLiteral("Package Name : ") + selected +
                               QStringLiteral(" is in use. It can be changed when its usages "
                                              "have ended."));
        return true;
    case PackageChange::NotAllowed:
        MessageBoxes::show(window, Icon::Exclamation,
                           QStringLiteral("Only the administrator can add or delete packages."));
        return true;
    case PackageChange::CounterMissing:
        // A missing counter record is fatal. After the critical box the program is told to end,
        // and true still keeps the caller from going on.
        MessageBoxes::show(
            window, Icon::Critical,
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::CounterMissing));
        AppExit::endProgram();
        return true;
    }
    // Reached only for a value outside the listed cases; it counts as a refusal, so the caller
    // does not proceed.
    return true;
}

void PackageForm::reportStoreFailure(const QString& reason) {
    // The cashier reads the fixed sentence, and `reason` carries the store's own text for
    // diagnosis.
    MessageBoxes::showFailure(
        window, QStringLiteral("The database could not complete this action; nothing was changed."),
        reason);
}

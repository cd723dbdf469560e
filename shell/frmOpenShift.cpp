/*
 * Asks for the opening float and opens a shift at the logged-in cashier's till. The form is built
 * in code, prefilled with the carried float when there is one. Open reads the amount, asks the
 * store to open the shift, and emits opened with a session that includes the shift. Every path
 * that ends the window closes it, and it deletes itself. Closing without emitting opened lets the
 * login window that stepped aside return.
 */
#include "shell/frmOpenShift.h"

#include "billing/Amounts.h"
#include "shell/MessageBoxes.h"
#include "shell/ShiftLogin.h"
#include "shell/WindowKeys.h"
#include "store/Clock.h"
#include "store/StoreError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using MessageBoxes::Icon;

frmOpenShift::frmOpenShift(Database& db, Session who, std::optional<double> carriedFloat,
                           const QString& currencyUnit)
    : QDialog(nullptr), db_(db), who_(std::move(who)), txtOpeningFloat(new QLineEdit(this)),
      lblCarried(new QLabel(this)), cmdOpen(new QPushButton(QStringLiteral("&Open Shift"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Back"), this)) {
    setObjectName(QStringLiteral("frmOpenShift"));
    setWindowTitle(QStringLiteral("Open Shift"));
    // Deleted on close, so the login window's destroyed handler runs whichever way this window
    // ends.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    txtOpeningFloat->setObjectName(QStringLiteral("txtOpeningFloat"));
    lblCarried->setObjectName(QStringLiteral("lblCarried"));
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* intro =
        new QLabel(QStringLiteral("%1, a new shift opens at till %2. Count the cash in the drawer.")
                       .arg(who_.userName, who_.till),
                   this);
    intro->setWordWrap(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Opening float:"), txtOpeningFloat);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(lblCarried);
    layout->addLayout(buttons);

    if (carriedFloat) {
        // The carried amount is only a suggestion; selecting it below means typing replaces it
        // entirely.
        txtOpeningFloat->setText(money::formatAmount(*carriedFloat));
        lblCarried->setText(shiftlogin::carriedText(*carriedFloat, currencyUnit));
    } else {
        // Without a carried float, no label is shown and the field starts empty.
        lblCarried->hide();
    }
    txtOpeningFloat->selectAll();
    txtOpeningFloat->setFocus();

    connect(cmdOpen, &QPushButton::clicked, this, &frmOpenShift::cmdOpen_Click);
    // Back only closes the window; opened is not emitted, so the login window comes back.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::install(this, cmdCancel).enter(cmdOpen, {txtOpeningFloat});
}

void frmOpenShift::cmdOpen_Click() {
    // readFloat yields nothing for text it cannot take as an amount, and the cashier is asked
    // again.
    const std::optional<double> openingFloat = shiftlogin::readFloat(txtOpeningFloat->text());
    if (!openingFloat) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Type the opening float: the cash in the drawer as the "
                                          "shift starts, such as 1500 (0 for an empty drawer)."));
        txtOpeningFloat->setFocus();
        txtOpeningFloat->selectAll();
        return;
    }
    ShiftRecord shift;
    shifts::OpenOutcome outcome;
    try {
        // shifts::open fills shift even when it reports TillHasOpenShift, which is why that
        // record's Cashier is compared next.
        outcome = shifts::open(db_, who_.till, who_.userName, *openingFloat, Clock::current().now(),
                               shift);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The shift could not be opened."), error);
        return;
    }
    // Names match regardless of case, so a shift opened under "anna" counts as the same cashier's
    // as one under "Anna".
    const bool own = shift.Cashier.compare(who_.userName, Qt::CaseInsensitive) == 0;
    // An open shift that is the cashier's own falls through and is resumed as if just opened.
    if (outcome == shifts::OpenOutcome::TillHasOpenShift && !own) {
        // Opened meanwhile under the same till name (another program on this computer, or a
        // till given the same name): log in again to see whose it is.
        MessageBoxes::show(this, Icon::Exclamation,
                           shiftlogin::openShiftText(shift) + QStringLiteral(" Log in again."));
        // Closing without emitting opened returns the cashier to the login window.
        close();
        return;
    }
    emit opened(shiftlogin::inShift(who_, shift));
    close();
}

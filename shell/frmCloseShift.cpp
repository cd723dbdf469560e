/*
 * A non-modal drawer-count window that deletes itself when closed. make reads the shift's expected
 * cash first, so a failed read makes no window. The constructor builds either one count field per
 * denomination or a single total field. Each edit feeds counting_, and showFigures redraws the
 * figures. cmdClose_Click checks counting_'s refusal and stores the close through shifts::close.
 * On a fresh close or one already stored, finish offers the Z report, emits shiftClosed and
 * closes. closing_ stops a second store while one is under way.
 */
#include "shell/frmCloseShift.h"

#include "billing/Amounts.h"
#include "shell/MessageBoxes.h"
#include "shell/ShiftLogin.h"
#include "shell/WindowKeys.h"
#include "shell/frmShiftReport.h"
#include "store/Clock.h"
#include "store/StoreError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

frmCloseShift* frmCloseShift::make(QWidget* parent, Database& db, const Session& by,
                                   const ShopSettings& settings, const ShiftRecord& shift) {
    double expected = 0;
    try {
        // Expected cash is worked out from the shift's figures and its opening float, here in
        // make, so the constructor itself cannot fail on a read.
        expected = shifts::figures(db, shift.ShiftNo).expectedCash(shift.OpeningFloat);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(parent, QStringLiteral("The shift's takings could not be read."),
                                  error);
        return nullptr;
    }
    // The window is built without a parent; `parent` serves only the failure message.
    return new frmCloseShift(db, by, settings, shift, expected);
}

frmCloseShift::frmCloseShift(Database& db, Session by, ShopSettings settings, ShiftRecord shift,
                             double expected)
    : QDialog(nullptr), db_(db), by_(std::move(by)), settings_(std::move(settings)),
      shift_(std::move(shift)), counting_(drawerDenominations(settings_), expected),
      lblExpected(new QLabel(this)), lblCounted(new QLabel(this)), lblDifference(new QLabel(this)),
      lblNoteNeeded(new QLabel(this)), txtNote(new QLineEdit(this)),
      cmdClose(new QPushButton(QStringLiteral("&Close Shift"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmCloseShift"));
    setWindowTitle(QStringLiteral("Close Shift"));
    // Every close path (Cancel, Escape, finish) deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    lblExpected->setObjectName(QStringLiteral("lblExpected"));
    lblCounted->setObjectName(QStringLiteral("lblCounted"));
    lblDifference->setObjectName(QStringLiteral("lblDifference"));
    lblNoteNeeded->setObjectName(QStringLiteral("lblNoteNeeded"));
    txtNote->setObjectName(QStringLiteral("txtNote"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* about = new QLabel(QStringLiteral("Shift %1 of %2 at till %3, open since %4. Opening "
                                            "float: %5.")
                                 .arg(QString::number(shift_.ShiftNo), shift_.Cashier, shift_.Till,
                                      shift_.OpenedAt, money::formatAmount(shift_.OpeningFloat)),
                             this);
    about->setWordWrap(true);
    auto* counts = new QFormLayout;
    if (counting_.byDenomination()) {
        // Fields are named txtCount0, txtCount1 and so on; each field's row number is its
        // denomination's index.
        for (std::size_t row = 0; row < counting_.denominations().size(); ++row) {
            counts->addRow(money::formatAmount(counting_.denominations()[row]) +
                               QStringLiteral(" x"),
                           addCountField(QStringLiteral("txtCount%1").arg(row)));
        }
    } else {
        counts->addRow(QStringLiteral("Counted cash:"),
                       addCountField(QStringLiteral("txtCounted")));
    }
    auto* figures = new QFormLayout;
    figures->addRow(QStringLiteral("Expected:"), lblExpected);
    figures->addRow(QStringLiteral("Counted:"), lblCounted);
    figures->addRow(QStringLiteral("Difference:"), lblDifference);
    figures->addRow(QStringLiteral("Note:"), txtNote);
    lblNoteNeeded->setText(QStringLiteral("The count differs from the expected cash: write a note "
                                          "saying why."));
    lblNoteNeeded->setWordWrap(true);
    // The window keeps the line's room, so it does not crush the fields when the line shows.
    QSizePolicy keepRoom = lblNoteNeeded->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    lblNoteNeeded->setSizePolicy(keepRoom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(counts);
    layout->addLayout(figures);
    layout->addWidget(lblNoteNeeded);
    layout->addLayout(buttons);

    connect(cmdClose, &QPushButton::clicked, this, &frmCloseShift::cmdClose_Click);
    // Cancel stores nothing.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // Enter in the fields is theirs (addCountField); Escape cancels.
    WindowKeys::install(this, cmdCancel);
    connect(txtNote, &QLineEdit::returnPressed, cmdClose, &QPushButton::click);
    countFields_.front()->setFocus();
    // Fills in the expected cash at once; counted and difference stay empty until something is
    // typed.
    showFigures();
}

// Enter in a count moves to the next one; after the last it closes, as the note does.
QLineEdit* frmCloseShift::addCountField(const QString& objectName) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setAlignment(Qt::AlignRight);
    // The field's index before it is pushed, so the first field gets 0. The lambdas capture it so
    // each field updates its own count and knows its next field.
    const std::size_t row = countFields_.size();
    connect(field, &QLineEdit::textChanged, this, [this, row](const QString& text) {
        if (counting_.byDenomination())
            counting_.setCountText(row, text);
        else
            counting_.setTotalText(text);
        showFigures();
    });
    connect(field, &QLineEdit::returnPressed, this, [this, row] {
        // After the last field, Enter clicks Close, whose refusal check catches an unfinished
        // count.
        if (row + 1 < countFields_.size())
            countFields_[row + 1]->setFocus();
        else
            cmdClose->click();
    });
    countFields_.push_back(field);
    return field;
}

void frmCloseShift::showFigures() {
    // The unit and one space come before each amount; without a unit the amount stands alone.
    const QString unit =
        settings_.currencyUnit.isEmpty() ? QString() : settings_.currencyUnit + QLatin1Char(' ');
    lblExpected->setText(unit + money::formatAmount(counting_.expected()));
    const std::optional<double> counted = counting_.counted();
    const std::optional<double> difference = counting_.difference();
    // Nothing shows for a count not typed yet, or not a number.
    lblCounted->setText(counted ? unit + money::formatAmount(*counted) : QString());
    lblDifference->setText(difference
                               ? DrawerCounting::differenceText(*difference, settings_.currencyUnit)
                               : QString());
    // One test both colours the difference and shows the hint line.
    const bool differs = counting_.noteNeeded();
    lblDifference->setStyleSheet(differs ? QStringLiteral("color: red; font-weight: bold;")
                                         : QString());
    lblNoteNeeded->setVisible(differs);
}

void frmCloseShift::cmdClose_Click() {
    // One close per shift: a second press while the first is stored does nothing.
    if (closing_)
        return;
    // A non-empty refusal stops the close. Focus goes to the note when a count could be read, else
    // to the first count field.
    const QString refusal = counting_.refusal(txtNote->text());
    if (!refusal.isEmpty()) {
        MessageBoxes::show(this, Icon::Exclamation, refusal);
        if (counting_.count())
            txtNote->setFocus();
        else
            countFields_.front()->setFocus();
        return;
    }
    // Set before storing and cleared on every path that keeps the window open, so only a finished
    // close leaves the button off.
    closing_ = true;
    cmdClose->setEnabled(false);
    ShiftRecord closed;
    shifts::CloseOutcome outcome;
    try {
        // The count is dereferenced only after the refusal came back empty.
        outcome = shifts::close(db_, shift_.ShiftNo, *counting_.count(), txtNote->text().trimmed(),
                                by_, Clock::current().now(), &closed);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The shift could not be closed; nothing was stored."), error);
        // Nothing was stored, so the cashier may press Close again.
        closing_ = false;
        cmdClose->setEnabled(true);
        return;
    }
    switch (outcome) {
    case shifts::CloseOutcome::Closed:
        finish(closed, true);
        return;
    case shifts::CloseOutcome::AlreadyClosed: {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("This shift has been closed already; its close stands "
                                          "as it was stored."));
        // A failed read is ignored and the window's own shift record is passed on instead; no
        // print is offered for a close made elsewhere.
        std::optional<ShiftRecord> stored;
        try {
            stored = shifts::find(db_, shift_.ShiftNo);
        } catch (const StoreError&) {
        }
        finish(stored.value_or(shift_), false);
        return;
    }
    // These outcomes keep the window open and fall through to re-enabling Close below.
    case shifts::CloseOutcome::NoteNeeded:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("The counted cash differs from the expected. Write a "
                                          "note saying why before closing the shift."));
        txtNote->setFocus();
        break;
    case shifts::CloseOutcome::NotAllowed:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("You may not close another cashier's shift."));
        break;
    case shifts::CloseOutcome::NotFound:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("This shift is no longer in the shop's records."));
        break;
    }
    closing_ = false;
    cmdClose->setEnabled(true);
}

// The print offer comes only for a close stored here. The signal is emitted before close(), while
// the window still exists.
void frmCloseShift::finish(const ShiftRecord& closed, bool offerPrint) {
    if (offerPrint &&
        MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Shift %1 is closed as Z report %2. Print the Z report?")
                               .arg(QString::number(closed.ShiftNo), QString::number(closed.ZNo)),
                           Buttons::YesNo, Answer::Yes) == Answer::Yes)
        frmShiftReport::print(this, db_, settings_, closed.ShiftNo);
    emit shiftClosed(closed);
    close();
}

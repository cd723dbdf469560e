/*
 * A window for one stored bill. Typing a number into txtBillNo reads that bill into the other
 * fields. Update checks the fields and stores them as an edit under the session. Print reprints
 * from the fields as they are shown. fields_ maps each billedit field index to its line edit, so
 * texts() and showTexts() move every field in one pass in billedit's order. The account's rights
 * decide which buttons are on, and each action checks the rights again when it runs.
 */
#include "records/frmEditBill.h"
#include "ui_frmEditBill.h"

#include "billing/ReceiptPrinter.h"
#include "records/Twips.h"
#include "shell/MessageBoxes.h"
#include "shell/RightControls.h"
#include "shell/WindowKeys.h"
#include "store/BillChanges.h"
#include "store/Bills.h"
#include "store/Clock.h"
#include "store/StoreError.h"
#include "store/UserRights.h"

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

// The window has no parent, so it is a top-level window that deletes itself when closed.
frmEditBill::frmEditBill(Database& db, const Session& session, const ShopSettings& settings)
    : QWidget(nullptr), ui(new Ui::frmEditBill), db_(db), session_(session), settings_(settings) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The designed size is given in twips and turned into pixels at this screen's logical DPI.
    resize(twipsToPixels(*this, 11520, 7560));
    // The designed title is kept so each bill number is appended to it, rather than to the
    // previous number.
    designedTitle_ = windowTitle();
    // The order must match billedit's field indexes, because fields_[f] is read and written by
    // index and fields_[refused] is focused by index.
    fields_ = {
        ui->txtBillNo,          ui->txtCashier,       ui->txtCustomerName,   ui->txtBillDate,
        ui->txtBillTime,        ui->txtComputerNo,    ui->txtPackage,        ui->txtChargeH,
        ui->txtStartTime,       ui->txtEndTime,       ui->txtUsageTime,      ui->txtCharge,
        ui->txtPackageDiscount, ui->txtPackageCharge, ui->txtOtherPurchases, ui->txtTotal,
        ui->txtDiscount,        ui->txtSubTotal,      ui->txtCash,           ui->txtReference,
        ui->txtBalance};

    connect(ui->txtBillNo, &QLineEdit::textChanged, this, &frmEditBill::txtBillNo_Change);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmEditBill::cmdPrint_Click);
    connect(ui->cmdUpdate, &QPushButton::clicked, this, &frmEditBill::cmdUpdate_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmEditBill::cmdCancel_Click);
    // Enter in a field asks the update question, whose own default stores nothing.
    WindowKeys::install(this, ui->cmdCancel)
        .enter(ui->cmdUpdate, {ui->grpBillDetails, ui->grpPackageDetails, ui->grpTransaction});
    showRights();
}

// Unreadable rights leave both buttons on; allowControl gets the matching refusal text for each.
void frmEditBill::showRights() {
    bool mayEdit = true;
    bool mayReprint = true;
    try {
        mayEdit = userrights::allowed(db_, session_, UserRight::EditBills);
        mayReprint = userrights::allowed(db_, session_, UserRight::Reprint);
    } catch (const StoreError&) {
        // The store and ReprintBill still refuse what the account may not do.
    }
    allowControl(ui->cmdUpdate, mayEdit, userrights::refusalText(UserRight::EditBills));
    allowControl(ui->cmdPrint, mayReprint, userrights::refusalText(UserRight::Reprint));
}

frmEditBill::~frmEditBill() = default;

void frmEditBill::setBillNo(const QString& billNo) {
    ui->txtBillNo->setText(billNo);
}

// Reads every field, the bill number included, in index order.
billedit::Texts frmEditBill::texts() const {
    billedit::Texts t;
    for (int f = 0; f < billedit::FieldCount; ++f)
        t[f] = fields_[f]->text();
    return t;
}

// The bill number is never written back here: its change is what loads a bill.
void frmEditBill::showTexts(const billedit::Texts& t) {
    for (int f = 0; f < billedit::FieldCount; ++f) {
        // Fields whose text already matches are not set again. Writing the bill number here would
        // fire txtBillNo_Change, which would read the bill again and replace the texts being
        // shown.
        if (f != billedit::BillNo && fields_[f]->text() != t[f])
            fields_[f]->setText(t[f]);
    }
}

// An unparsable number, a bill that is not found and a failed read all end in the default texts
// being shown. The window never keeps another bill's fields under a new number.
void frmEditBill::txtBillNo_Change() {
    const QString billNo = ui->txtBillNo->text();
    setWindowTitle(designedTitle_ + billNo);
    std::optional<BillRecord> record;
    try {
        if (const auto number = billedit::billNumberOf(billNo))
            record = bills::find(db_, *number);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The bill could not be read."), error);
    }
    showTexts(record ? billedit::textsOf(*record) : billedit::Texts{});
}

void frmEditBill::cmdUpdate_Click() {
    // Yes stores. No closes the window without storing. Cancel, the default answer, does nothing.
    const Answer answer = MessageBoxes::show(
        this, Icon::Question,
        QStringLiteral("Are you sure you want to update this bill? (Warning! Brackwell Quillmere "
                       "system is not responsible for this edit.)"),
        Buttons::YesNoCancel, Answer::Cancel);
    if (answer == Answer::No) {
        close();
        return;
    }
    if (answer != Answer::Yes)
        return;

    billedit::Texts t = texts();
    // Defaults are filled in and shown before the check, so the cashier sees exactly what would be
    // stored. A refused field gets the focus with its text selected.
    billedit::fillDefaults(t);
    showTexts(t);
    const auto stored = billedit::recordOf(t);
    if (const auto* refused = std::get_if<billedit::Field>(&stored)) {
        MessageBoxes::show(this, Icon::Exclamation, billedit::refusalText(*refused));
        fields_[*refused]->setFocus();
        fields_[*refused]->selectAll();
        return;
    }
    // NotAllowed and NotFound are reported here. Any other outcome counts as stored: billUpdated
    // is emitted and then the window closes.
    billchanges::Outcome outcome;
    try {
        outcome =
            billchanges::edit(db_, std::get<BillRecord>(stored), session_, Clock::current().now());
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The bill could not be stored; nothing was saved."), error);
        return;
    }
    if (outcome == billchanges::Outcome::NotAllowed) {
        MessageBoxes::show(this, Icon::Exclamation, userrights::refusalText(UserRight::EditBills));
        // Rights are read again so the buttons agree with the store's refusal.
        showRights();
        return;
    }
    if (outcome == billchanges::Outcome::NotFound) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Bill No : %1 was not found! Nothing was stored.")
                               .arg(ui->txtBillNo->text()));
        return;
    }
    // billUpdated is emitted before close(), so the log reloads while this window still exists.
    emit billUpdated();
    close();
}

void frmEditBill::cmdPrint_Click() {
    ReprintBill();
}

void frmEditBill::cmdCancel_Click() {
    close();
}

// The stored bill keeps no discount percentage; it is worked back from the two amounts.
bool frmEditBill::ReprintBill() {
    bool allowed = false;
    try {
        allowed = userrights::allowed(db_, session_, UserRight::Reprint);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The account's rights could not be read."),
                                  error);
        return false;
    }
    if (!allowed) {
        MessageBoxes::show(this, Icon::Exclamation, userrights::refusalText(UserRight::Reprint));
        showRights();
        return false;
    }
    const billedit::Texts shown = texts();
    // The percentage is worked back from the amounts shown in the fields, not from the stored
    // bill.
    const QString percent = QString::number(billedit::packageDiscountPercent(shown));
    return printBillReceipt(this, {receiptShopOf(settings_), billedit::billTextsOf(shown), percent},
                            nullptr, ReceiptOccasion::Reprint);
}

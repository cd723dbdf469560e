/*
 * Checks out one computer usage: the window opens its bill, lets the cashier adjust amounts,
 * stores it and optionally prints the receipt. Form_Load, run from the constructor, fills the
 * fields from checkout::open and opens sheet_, which holds the amounts. Each edit of an editable
 * field goes to sheet_.change, and showAmounts writes every amount back; showing_ keeps those
 * writes from looping. SaveBill fills blanks, recalculates, calls billsave::store with the
 * progress bar and answers each outcome. PrintBill prints from the fields once the stored bill
 * number is shown.
 */
#include "billing/frmCheckout.h"
#include "ui_frmCheckout.h"

#include "billing/CheckoutOpening.h"
#include "billing/ReceiptPrinter.h"
#include "billing/SaveBill.h"
#include "billing/TimeText.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Clock.h"
#include "store/StoreError.h"
#include "store/Usages.h"
#include "store/UserRights.h"

#include <QFocusEvent>

using checkout::Amount;
using MessageBoxes::Icon;

namespace {
// Every amount field, in the order showAmounts refreshes them.
constexpr Amount kAllAmounts[] = {
    Amount::Charge, Amount::PackageDiscount, Amount::PackageCharge, Amount::OtherPurchases,
    Amount::Total,  Amount::Discount,        Amount::SubTotal,      Amount::Cash,
    Amount::Balance};
// The only fields whose edits reach sheet_; the others change only through showAmounts.
constexpr Amount kEditableAmounts[] = {Amount::PackageDiscount, Amount::OtherPurchases,
                                       Amount::Discount, Amount::Cash};

QString withUnit(const QString& caption, const QString& unit) {
    return caption + QStringLiteral(" (") + unit + u')';
}
} // namespace

frmCheckout::frmCheckout(Database& db, const Session& session, const ShopSettings& settings,
                         const UsageRecord& usage, const QDateTime& now)
    : QWidget(nullptr), ui(new Ui::frmCheckout), db_(db), session_(session), settings_(settings),
      usage_(usage),
      sheet_(settings.roundPlaces, [this](Amount field, const QString&) { refuse(field); }) {
    ui->setupUi(this);
    // Each close() below therefore destroys the window.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmCheckout::cmdSave_Click);
    connect(ui->cmdSavePrint, &QPushButton::clicked, this, &frmCheckout::cmdSavePrint_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmCheckout::cmdCancel_Click);
    // Enter in a field saves nothing: a bill is stored only by a press of Save itself.
    WindowKeys::install(this, ui->cmdCancel);
    // Connected after setupUi, so texts the form starts with do not reach amountChanged.
    for (Amount field : kEditableAmounts)
        connect(fieldFor(field), &QLineEdit::textChanged, this,
                [this, field] { amountChanged(field); });
    // Watches Cancel's focus for eventFilter.
    ui->cmdCancel->installEventFilter(this);
    // Runs last, once every connection is made; opened_ keeps whether the bill could be shown.
    opened_ = Form_Load(now);
}

frmCheckout::~frmCheckout() = default;

QLineEdit* frmCheckout::fieldFor(Amount field) const {
    switch (field) {
    case Amount::Charge:
        return ui->txtCharge;
    case Amount::PackageDiscount:
        return ui->txtPackageDiscount;
    case Amount::PackageCharge:
        return ui->txtPackageCharge;
    case Amount::OtherPurchases:
        return ui->txtOtherPurchases;
    case Amount::Total:
        return ui->txtTotal;
    case Amount::Discount:
        return ui->txtDiscount;
    case Amount::SubTotal:
        return ui->txtSubTotal;
    case Amount::Cash:
        return ui->txtCash;
    case Amount::Balance:
        return ui->txtBalance;
    }
    // Only reached for a value outside Amount's enumerators.
    return nullptr;
}

bool frmCheckout::Form_Load(const QDateTime& now) {
    const QString& unit = settings_.currencyUnit;
    setWindowTitle(QStringLiteral("Bill For Computer No ") + usage_.ComputerNo +
                   QStringLiteral(" ( Cashier : ") + session_.userName + QStringLiteral(" )"));
    ui->lblChargeH->setText(withUnit(QStringLiteral("Charge"), unit) +
                            QStringLiteral(" [Per Hour]"));
    ui->lblCharge->setText(withUnit(QStringLiteral("Charge"), unit));
    ui->lblPackageDiscount->setText(withUnit(QStringLiteral("Package Discount"), unit));
    ui->lblPackageCharge->setText(withUnit(QStringLiteral("Package Charge"), unit));
    ui->lblOtherPurchases->setText(withUnit(QStringLiteral("Other Purchases"), unit));
    ui->lblTotal->setText(withUnit(QStringLiteral("Total"), unit));
    ui->lblDiscount->setText(withUnit(QStringLiteral("Discount"), unit));
    ui->lblSubTotal->setText(withUnit(QStringLiteral("Sub Total"), unit));
    ui->lblCash->setText(withUnit(QStringLiteral("Cash"), unit));
    ui->lblBalance->setText(withUnit(QStringLiteral("Balance"), unit));
    // Captions with no amount until showAmounts fills them.
    ui->lblSubTotalBig->setText(checkout::subTotalBigText(unit, QString()));
    ui->lblBalanceBig->setText(checkout::balanceBigText(unit, QString()));

    checkout::Opening opening;
    try {
        // May throw StoreError; the fields then stay empty.
        opening = checkout::open(db_, usage_, session_.userName, now);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The bill cannot be opened: the database could not be read."),
            error);
        return false;
    }
    switch (opening.outcome) {
    case checkout::Opening::Outcome::CounterMissing:
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::CounterMissing));
        // A missing counter is a support error and ends the program.
        AppExit::endProgram();
        return false;
    case checkout::Opening::Outcome::PackageDeleted:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Package : ") + usage_.Package +
                               QStringLiteral(" was deleted! Please readd the package and try."));
        return false;
    case checkout::Opening::Outcome::StartTimeUnreadable:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Start Time : ") + usage_.UsageFrom +
                               QStringLiteral(" is not a time of day, so the usage time cannot "
                                              "be worked out. The usage keeps running."));
        // Like every early return here, this leaves opened_ false.
        return false;
    case checkout::Opening::Outcome::Ready:
        break;
    }
    // Shown before sheet_.open, which reads the hourly charge from txtChargeH.
    showBill(opening.bill);
    UsageMinutes = opening.usageMinutes;
    PackageDiscountPercent = opening.packageDiscountPercent;
    sheet_.open(ui->txtChargeH->text(), UsageMinutes, PackageDiscountPercent,
                settings_.discountPercent);
    showAmounts();
    // Focus starts on Cash, the one amount SaveBill requires.
    ui->txtCash->setFocus();
    return true;
}

void frmCheckout::showBill(const BillTexts& bill) {
    ui->txtBillNo->setText(bill.BillNo);
    ui->txtCashier->setText(bill.Cashier);
    ui->txtCustomerName->setText(bill.CustomerName);
    ui->txtBillDate->setText(bill.BillDate);
    ui->txtBillTime->setText(bill.BillTime);
    ui->txtComputerNo->setText(bill.ComputerNo);
    ui->txtPackage->setText(bill.Package);
    ui->txtChargeH->setText(bill.ChargeH);
    ui->txtStartTime->setText(bill.StartTime);
    ui->txtEndTime->setText(bill.EndTime);
    ui->txtUsageTime->setText(bill.UsageTime);
}

BillTexts frmCheckout::billTexts() const {
    // Brace-initialised in BillTexts' member order, so this order must follow it.
    return {ui->txtBillNo->text(),
            ui->txtCashier->text(),
            ui->txtCustomerName->text(),
            ui->txtBillDate->text(),
            ui->txtBillTime->text(),
            ui->txtComputerNo->text(),
            ui->txtPackage->text(),
            ui->txtChargeH->text(),
            ui->txtStartTime->text(),
            ui->txtEndTime->text(),
            ui->txtUsageTime->text(),
            ui->txtCharge->text(),
            ui->txtPackageDiscount->text(),
            ui->txtPackageCharge->text(),
            ui->txtOtherPurchases->text(),
            ui->txtTotal->text(),
            ui->txtDiscount->text(),
            ui->txtSubTotal->text(),
            ui->txtCash->text(),
            ui->txtBalance->text(),
            ui->txtReference->text()};
}

void frmCheckout::showAmounts() {
    // While this is set, the textChanged that each setText fires returns early in amountChanged,
    // so the shown value is not fed back into sheet_.
    showing_ = true;
    for (Amount field : kAllAmounts) {
        QLineEdit* edit = fieldFor(field);
        // Only a changed text is written, so the field being typed in keeps its cursor.
        if (edit->text() != sheet_.text(field))
            edit->setText(sheet_.text(field));
    }
    showing_ = false;
    const QString& unit = settings_.currencyUnit;
    // The big labels read the fields just written.
    ui->lblSubTotalBig->setText(checkout::subTotalBigText(unit, ui->txtSubTotal->text()));
    ui->lblBalanceBig->setText(checkout::balanceBigText(unit, ui->txtBalance->text()));
}

void frmCheckout::amountChanged(Amount field) {
    if (showing_)
        return;
    // False when sheet_ refused the text. refuse has then already shown the message, and
    // showAmounts writes sheet_'s text over the field.
    const bool accepted = sheet_.change(field, fieldFor(field)->text());
    showAmounts();
    // Focus goes back to the refused field for another try.
    if (!accepted)
        fieldFor(field)->setFocus();
}

// Shown while the field still holds the refused text.
void frmCheckout::refuse(Amount) {
    MessageBoxes::show(this, Icon::Exclamation,
                       QStringLiteral("Invalid amount! Please enter valid data."));
}

void frmCheckout::UpdateData() {
    sheet_.UpdateData();
    showAmounts();
}

bool frmCheckout::SaveBill() {
    // Blank optional amounts become 0. As editable fields, each setText goes through amountChanged
    // to sheet_.
    for (QLineEdit* edit : {ui->txtPackageDiscount, ui->txtOtherPurchases, ui->txtDiscount}) {
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    }
    if (ui->txtReference->text().isEmpty())
        ui->txtReference->setText(QStringLiteral("(None)"));

    // Cash has no default: the save stops here with nothing stored.
    if (ui->txtCash->text().isEmpty()) {
        MessageBoxes::show(
            this, Icon::Exclamation,
            QStringLiteral("Cash Amount cannot be blank! Please enter valid amount"));
        ui->txtCash->setFocus();
        // The bar goes back to 0 whenever a save stops.
        ui->ppMain->setValue(0);
        return false;
    }
    // sheet_ and the fields are brought up to date before billTexts reads them for the store.
    UpdateData();
    ui->ppMain->setValue(billsave::kChecked);

    billsave::Result result;
    qint64 billNo = 0;
    try {
        // The bill is stored under today's date in the short format, and each step moves the bar.
        result = billsave::store(
            db_, session_, billTexts(), usage_.ID, timetext::shortDateText(today()),
            [this](int progress) { ui->ppMain->setValue(progress); }, &billNo);
    } catch (const StoreError& error) {
        ui->ppMain->setValue(0);
        // Only a lost connection can leave a commit unseen; whether the usage still runs decides
        // which message fits.
        if (error.cause() == StoreError::Cause::ConnectionLost && !usageStillRunning()) {
            // The server may have stored the bill just before the connection went: its usage
            // ends in the same transaction, and it has ended.
            MessageBoxes::showFailure(
                this,
                QStringLiteral("The connection to the server was lost as the bill was being "
                               "saved, and the usage has ended since: the bill was most likely "
                               "stored. Look for it in the transaction log before saving it "
                               "again."),
                error);
            // The window closes so the same bill cannot be saved from it again.
            close();
            return false;
        }
        // Any other failure, or a usage still listed, means the transaction left nothing stored.
        MessageBoxes::showFailure(this,
                                  QStringLiteral("The bill could not be saved, so nothing was "
                                                 "stored. The usage keeps running; please try "
                                                 "again."),
                                  error);
        return false;
    }
    // A missing counter ends the program, as when the bill is opened.
    if (result == billsave::Result::CounterMissing) {
        ui->ppMain->setValue(0);
        MessageBoxes::show(
            this, Icon::Critical,
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::CounterMissing));
        AppExit::endProgram();
        return false;
    }
    if (result == billsave::Result::NotAllowed) {
        ui->ppMain->setValue(0);
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("The discount is more than the shop's limit of %1 % of "
                                          "the total, so no bill was stored. ")
                                   .arg(settings_.discountLimitPercent) +
                               userrights::refusalText(UserRight::DiscountAboveLimit));
        ui->txtDiscount->setFocus();
        // The cashier is sent back to the discount, selected for replacing.
        ui->txtDiscount->selectAll();
        return false;
    }
    if (result == billsave::Result::UsageGone) {
        ui->ppMain->setValue(0);
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("This usage has already been checked out or cancelled "
                                          "at another till, so no bill was stored here."));
        // With its usage gone there is nothing left to check out, so the window closes.
        close();
        return false;
    }
    // Another till may have saved a bill since this window opened: the receipt carries the
    // number the bill was stored under.
    ui->txtBillNo->setText(QString::number(billNo));
    // Sent once the bill is stored, before any receipt prints.
    emit billSaved();
    return true;
}

// True unless the usage is known to be gone. A server that cannot be asked leaves it running:
// the save is then reported as failed, which the usage, still listed, bears out.
bool frmCheckout::usageStillRunning() {
    try {
        // A usage no longer found has ended, by this save or at another till.
        return usages::find(db_, usage_.ID).has_value();
    } catch (const StoreError&) {
        return true;
    }
}

void frmCheckout::PrintBill() {
    // The receipt is built from the fields as they stand after SaveBill, so it carries the stored
    // bill number.
    printBillReceipt(
        this, {receiptShopOf(settings_), billTexts(), QString::number(PackageDiscountPercent)},
        ui->ppMain, ReceiptOccasion::AfterSave);
}

void frmCheckout::cmdSave_Click() {
    // A refused save keeps the window open for correction; the outcomes that close it do so inside
    // SaveBill.
    if (SaveBill())
        close();
}

void frmCheckout::cmdSavePrint_Click() {
    if (!SaveBill())
        return;
    // Printing follows only a stored bill. A print failure is reported by printBillReceipt, and
    // the window closes all the same.
    PrintBill();
    close();
}

void frmCheckout::cmdCancel_Click() {
    close();
}

// Tabbing on from Cancel, the last button, goes back to the customer name.
bool frmCheckout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->cmdCancel && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason)
        ui->txtCustomerName->setFocus(Qt::TabFocusReason);
    // Returning the base result lets Cancel still receive its focus-out event.
    return QWidget::eventFilter(watched, event);
}

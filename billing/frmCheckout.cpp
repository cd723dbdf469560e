#include "billing/frmCheckout.h"
#include "ui_frmCheckout.h"

#include "billing/Amounts.h"
#include "billing/ReceiptPrinter.h"
#include "billing/SaveBill.h"
#include "billing/TimeText.h"
#include "billing/UsageTime.h"
#include "shell/AppExit.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Clock.h"
#include "store/Counters.h"
#include "store/Globals.h"
#include "store/Packages.h"
#include "store/StoreError.h"

#include <QFocusEvent>
#include <QSignalBlocker>
#include <limits>

using checkout::Amount;
using MessageBoxes::Icon;

namespace {
constexpr Amount kAllAmounts[] = {
    Amount::Charge, Amount::PackageDiscount, Amount::PackageCharge, Amount::OtherPurchases,
    Amount::Total,  Amount::Discount,        Amount::SubTotal,      Amount::Cash,
    Amount::Balance};
constexpr Amount kEditableAmounts[] = {Amount::PackageDiscount, Amount::OtherPurchases,
                                       Amount::Discount, Amount::Cash};

QString withUnit(const QString& caption) {
    return caption + QStringLiteral(" (") + globals().CachedCurrencyUnit + u')';
}

// A stored percentage outside 16 bits cannot come from the packages window; held at the bounds,
// its amount is refused like any other too large a discount.
qint16 percentOf(const QString& text) {
    if (const std::optional<qint16> whole = money::leadingInt16(text))
        return *whole;
    return money::readAmount(text) < 0 ? std::numeric_limits<qint16>::min()
                                       : std::numeric_limits<qint16>::max();
}

QString systemError(const StoreError& error) {
    return QString::fromUtf8(error.what());
}
} // namespace

frmCheckout::frmCheckout(Database& db)
    : QWidget(nullptr), ui(new Ui::frmCheckout), db_(db),
      sheet_(globals().CachedRoundPrice, [this](Amount field, const QString&) { refuse(field); }) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmCheckout::cmdSave_Click);
    connect(ui->cmdSavePrint, &QPushButton::clicked, this, &frmCheckout::cmdSavePrint_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmCheckout::cmdCancel_Click);
    // Enter in a field saves nothing: a bill is stored only by a press of Save itself.
    WindowKeys::install(this, ui->cmdCancel);
    for (Amount field : kEditableAmounts)
        connect(fieldFor(field), &QLineEdit::textChanged, this,
                [this, field] { amountChanged(field); });
    ui->cmdCancel->installEventFilter(this);
    opened_ = Form_Load();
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
    return nullptr;
}

bool frmCheckout::Form_Load() {
    const Globals& g = globals();
    setWindowTitle(QStringLiteral("Bill For Computer No ") + g.CheckoutComputerNo +
                   QStringLiteral(" ( Cashier : ") + g.LoggedInUser + QStringLiteral(" )"));
    ui->lblChargeH->setText(withUnit(QStringLiteral("Charge")) + QStringLiteral(" [Per Hour]"));
    ui->lblCharge->setText(withUnit(QStringLiteral("Charge")));
    ui->lblPackageDiscount->setText(withUnit(QStringLiteral("Package Discount")));
    ui->lblPackageCharge->setText(withUnit(QStringLiteral("Package Charge")));
    ui->lblOtherPurchases->setText(withUnit(QStringLiteral("Other Purchases")));
    ui->lblTotal->setText(withUnit(QStringLiteral("Total")));
    ui->lblDiscount->setText(withUnit(QStringLiteral("Discount")));
    ui->lblSubTotal->setText(withUnit(QStringLiteral("Sub Total")));
    ui->lblCash->setText(withUnit(QStringLiteral("Cash")));
    ui->lblBalance->setText(withUnit(QStringLiteral("Balance")));
    ui->lblSubTotalBig->setText(checkout::subTotalBigText(g.CachedCurrencyUnit, QString()));
    ui->lblBalanceBig->setText(checkout::balanceBigText(g.CachedCurrencyUnit, QString()));

    std::optional<CounterRecord> counter;
    std::optional<PackageRecord> package;
    try {
        counter = counters::load(db_);
        if (counter)
            package = packages::find(db_, g.CheckoutPackage);
    } catch (const StoreError& error) {
        MessageBoxes::show(this, Icon::Critical,
                           QStringLiteral("The bill cannot be opened: the database could not be "
                                          "read (%1).")
                               .arg(systemError(error)));
        return false;
    }
    if (!counter) {
        MessageBoxes::show(this, Icon::Critical,
                           MessageBoxes::supportErrorText(QStringLiteral("ZRQKelno1#0001")));
        AppExit::endProgram();
        return false;
    }
    ui->txtBillNo->setText(QString::number(counter->BillNo + 1));

    // End time and bill time are taken once; they do not run on while the window is open.
    ui->txtCashier->setText(g.LoggedInUser);
    ui->txtCustomerName->setText(g.CheckoutCustomerName);
    ui->txtBillDate->setText(timetext::shortDateText(today()));
    ui->txtBillTime->setText(g.CurrentTimeText);
    ui->txtComputerNo->setText(g.CheckoutComputerNo);
    ui->txtPackage->setText(g.CheckoutPackage);
    ui->txtStartTime->setText(g.CheckoutUsageFrom);
    ui->txtEndTime->setText(timetext::timeOfDayText(timeOfDayNow()));

    if (!package) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Package : ") + g.CheckoutPackage +
                               QStringLiteral(" was deleted! Please readd the package and try."));
        return false;
    }
    ui->txtChargeH->setText(package->Charge);
    PackageDiscountPercent = percentOf(package->PackageDiscount);

    const std::optional<UsageTime> usage =
        CalcUsageTime(ui->txtStartTime->text(), ui->txtEndTime->text());
    if (!usage) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Start Time : ") + ui->txtStartTime->text() +
                               QStringLiteral(" is not a time of day, so the usage time cannot "
                                              "be worked out. The usage keeps running."));
        return false;
    }
    ui->txtUsageTime->setText(usage->text);
    UsageMinutes = usage->minutes;

    sheet_.open(ui->txtChargeH->text(), UsageMinutes, PackageDiscountPercent, g.CachedDiscount);
    showAmounts();
    ui->txtCash->setFocus();
    return true;
}

void frmCheckout::showAmounts() {
    showing_ = true;
    for (Amount field : kAllAmounts) {
        QLineEdit* edit = fieldFor(field);
        if (edit->text() != sheet_.text(field))
            edit->setText(sheet_.text(field));
    }
    showing_ = false;
    const QString& unit = globals().CachedCurrencyUnit;
    ui->lblSubTotalBig->setText(checkout::subTotalBigText(unit, ui->txtSubTotal->text()));
    ui->lblBalanceBig->setText(checkout::balanceBigText(unit, ui->txtBalance->text()));
}

void frmCheckout::amountChanged(Amount field) {
    if (showing_)
        return;
    const bool accepted = sheet_.change(field, fieldFor(field)->text());
    showAmounts();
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
    for (QLineEdit* edit : {ui->txtPackageDiscount, ui->txtOtherPurchases, ui->txtDiscount}) {
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    }
    if (ui->txtReference->text().isEmpty())
        ui->txtReference->setText(QStringLiteral("(None)"));

    if (ui->txtCash->text().isEmpty()) {
        MessageBoxes::show(
            this, Icon::Exclamation,
            QStringLiteral("Cash Amount cannot be blank! Please enter valid amount"));
        ui->txtCash->setFocus();
        ui->ppMain->setValue(0);
        return false;
    }
    UpdateData();
    ui->ppMain->setValue(10);

    billsave::Result result;
    try {
        result = billsave::store(db_, billTextsFromWindow(*this), globals().CheckoutUsageID,
                                 timetext::shortDateText(today()),
                                 [this](int progress) { ui->ppMain->setValue(progress); });
    } catch (const StoreError& error) {
        ui->ppMain->setValue(0);
        MessageBoxes::show(this, Icon::Critical,
                           QStringLiteral("The bill could not be saved, so nothing was stored. "
                                          "The usage keeps running; please try again.\n(%1)")
                               .arg(systemError(error)));
        return false;
    }
    if (result == billsave::Result::CounterMissing) {
        ui->ppMain->setValue(0);
        MessageBoxes::show(this, Icon::Critical,
                           MessageBoxes::supportErrorText(QStringLiteral("ZRQKelno1#0001")));
        AppExit::endProgram();
        return false;
    }
    emit billSaved();
    return true;
}

void frmCheckout::PrintBill() {
    printBillReceipt(db_, this, billTextsFromWindow(*this), QString::number(PackageDiscountPercent),
                     ui->ppMain, ReceiptOccasion::AfterSave);
}

void frmCheckout::cmdSave_Click() {
    if (SaveBill())
        close();
}

void frmCheckout::cmdSavePrint_Click() {
    if (!SaveBill())
        return;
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
    return QWidget::eventFilter(watched, event);
}

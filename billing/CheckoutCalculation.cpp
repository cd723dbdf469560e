/*
 * Keeps a checkout's nine amounts as texts and recomputes the derived ones after every change.
 * open seeds the charge and both discounts. change checks a cashier's entry with entryPasses, and
 * UpdateData then rewrites package charge, total, sub total and balance in that order. Each value
 * is rounded through roundedText, so the next step reads back exactly the shown text.
 */
#include "billing/CheckoutCalculation.h"

#include "billing/Amounts.h"

namespace checkout {

bool isEditable(Amount field) {
    return field == Amount::PackageDiscount || field == Amount::OtherPurchases ||
           field == Amount::Discount || field == Amount::Cash;
}

QString roundedText(double value, int places) {
    return money::formatAmount(money::roundAmount(value, places));
}

bool entryPasses(Amount field, const QString& text, const QString& chargeText,
                 const QString& totalText, const QLocale& locale) {
    if (text.isEmpty())
        return true;
    std::optional<qint16> whole = money::toInt16(text, locale);
    // A number still being typed ("-" on the way to "-5", "12." to "12.5") is judged by what it
    // stands for once a digit follows; refusing it would make such entries impossible to type.
    if (!whole && !text.trimmed().isEmpty())
        whole = money::toInt16(text.trimmed() + u'0', locale);
    if (!whole)
        return false;
    // The entry is compared rounded, the charge and the total as they stand.
    if (field == Amount::PackageDiscount)
        return *whole <= money::readAmount(chargeText);
    // For the bill discount with a total of "10": "10.4" rounds to 10 and passes, while "10.6"
    // rounds to 11 and is refused.
    if (field == Amount::Discount)
        return *whole <= money::readAmount(totalText);
    return true;
}

CheckoutSheet::CheckoutSheet(int roundPlaces, RefusedHandler refused, const QLocale& locale)
    : places_(roundPlaces), refused_(std::move(refused)), locale_(locale) {}

double CheckoutSheet::amount(Amount field) const {
    return money::readAmount(text(field));
}

void CheckoutSheet::open(const QString& chargePerHour, int usageMinutes, int packageDiscountPercent,
                         int billDiscountPercent) {
    set(Amount::Charge, rounded(money::readAmount(chargePerHour) / 60 * usageMinutes));
    // This uses change, not set, so the computed discount is checked by entryPasses. A percent
    // that takes it above the charge or outside 16 bits empties the field, which then counts as 0.
    change(Amount::PackageDiscount, rounded(amount(Amount::Charge) / 100 * packageDiscountPercent));
    set(Amount::PackageCharge, rounded(amount(Amount::Charge) - amount(Amount::PackageDiscount)));
    set(Amount::Total, rounded(amount(Amount::PackageCharge) + amount(Amount::OtherPurchases)));
    // The bill discount is taken from the total just written, which already holds the other
    // purchases as they stand in the sheet (empty reads 0).
    change(Amount::Discount, rounded(amount(Amount::Total) / 100 * billDiscountPercent));
    set(Amount::SubTotal, rounded(amount(Amount::Total) - amount(Amount::Discount)));
}

bool CheckoutSheet::change(Amount field, const QString& text) {
    set(field, text);
    if (!isEditable(field)) {
        UpdateData();
        return true;
    }
    if (!entryPasses(field, text, this->text(Amount::Charge), this->text(Amount::Total), locale_)) {
        if (refused_)
            refused_(field, text);
        // Emptying the field is itself a change, which passes and recomputes.
        set(field, QString());
        UpdateData();
        return false;
    }
    UpdateData();
    return true;
}

// Order matters: each line reads the text the line before it wrote, so an earlier step's rounding
// carries into the later ones. Charge, the discounts, other purchases and cash are only read here.
void CheckoutSheet::UpdateData() {
    set(Amount::PackageCharge, rounded(amount(Amount::Charge) - amount(Amount::PackageDiscount)));
    set(Amount::Total, rounded(amount(Amount::PackageCharge) + amount(Amount::OtherPurchases)));
    set(Amount::SubTotal, rounded(amount(Amount::Total) - amount(Amount::Discount)));
    set(Amount::Balance, rounded(amount(Amount::Cash) - amount(Amount::SubTotal)));
}

QString subTotalBigText(const QString& currencyUnit, const QString& subTotal) {
    return QStringLiteral("Sub Total : ") + currencyUnit + u' ' + subTotal;
}

QString balanceBigText(const QString& currencyUnit, const QString& balance) {
    return QStringLiteral("Balance : ") + currencyUnit + u' ' + balance;
}

} // namespace checkout

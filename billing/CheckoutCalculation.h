#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <functional>

// The amounts of one checkout, held as the texts its window shows. Every step reads the texts it
// needs as amounts and writes its rounded result back as text, so a later step sees exactly what
// the cashier sees.
namespace checkout {

enum class Amount {
    Charge,
    PackageDiscount,
    PackageCharge,
    OtherPurchases,
    Total,
    Discount,
    SubTotal,
    Cash,
    Balance,
};
inline constexpr int kAmountCount = 9;

// Fields the cashier may type into; each change of one runs its check and then UpdateData.
bool isEditable(Amount field);

// rounded(value) written in the shortest form, e.g. 4.05 with 0 places -> "4".
QString roundedText(double value, int places);

// Whether `text` may stand in an editable field, given the other texts: a whole number in
// -32768..32767 after rounding, and for the two discounts not above the charge or the total.
// Empty text passes.
bool entryPasses(Amount field, const QString& text, const QString& chargeText,
                 const QString& totalText, const QLocale& locale = QLocale());

class CheckoutSheet {
public:
    // Called when an entry is refused, while the field still holds the refused text.
    using RefusedHandler = std::function<void(Amount field, const QString& refusedText)>;

    explicit CheckoutSheet(int roundPlaces, RefusedHandler refused = {},
                           const QLocale& locale = QLocale());

    // The opening computation: charge from the hourly charge and the minutes, the package
    // discount and the bill discount from their percentages, each written like a change of the
    // field (checked, then UpdateData).
    void open(const QString& chargePerHour, int usageMinutes, int packageDiscountPercent,
              int billDiscountPercent);

    // A change of an editable field. Returns false when the text was refused: the field is then
    // empty and the amounts are recomputed with it as 0.
    bool change(Amount field, const QString& text);

    // Package charge, total, sub total and balance from the current texts.
    void UpdateData();

    const QString& text(Amount field) const { return texts_[index(field)]; }
    double amount(Amount field) const;

private:
    static int index(Amount field) { return static_cast<int>(field); }
    void set(Amount field, const QString& text) { texts_[index(field)] = text; }
    QString rounded(double value) const { return roundedText(value, places_); }

    int places_;
    RefusedHandler refused_;
    QLocale locale_;
    std::array<QString, kAmountCount> texts_;
};

// "Sub Total : " + unit + " " + sub total, and the same for the balance.
QString subTotalBigText(const QString& currencyUnit, const QString& subTotal);
QString balanceBigText(const QString& currencyUnit, const QString& balance);

} // namespace checkout

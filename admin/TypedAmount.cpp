/*
 * Decides the text an amount is stored as, so that checkout reads the same number the check did.
 */
#include "admin/TypedAmount.h"

#include "billing/Amounts.h"

namespace typedamount {

QString storedText(const QString& text, const QLocale& locale) {
    const std::optional<double> value = money::readWholeNumber(text, locale);
    // The typed text is kept when it did not read as a number, or when checkout's reading already
    // equals the checked value.
    if (!value || money::readAmount(text) == *value)
        return text;
    return money::formatAmount(*value);
}

} // namespace typedamount

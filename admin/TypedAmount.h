#pragma once

#include <QLocale>
#include <QString>

namespace typedamount {

// The text to store for an amount that passed money::toInt16 in `locale`. Checkout reads stored
// amounts with money::readAmount ('.' only, leading number), so a text it would read differently
// from the check ("12,5" in a comma locale reads 12 there) is stored as the number the check
// read, in money::formatAmount form; any other text stays as typed.
QString storedText(const QString& text, const QLocale& locale = QLocale());

} // namespace typedamount

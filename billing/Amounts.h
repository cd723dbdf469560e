#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace money {

// Shortest plain decimal form with at most 15 significant digits: no thousands separators, no
// trailing zeros, no currency sign, never exponent form, '-' for negatives, '.' as decimal point
// whatever the locale. -0 and non-finite values give "0". The text always reads back as a finite
// number: the few values next to the largest double are cut, not rounded, to 15 digits.
QString formatAmount(double value);

// The longest leading number of the text: blanks (spaces/tabs) skipped, optional sign, digits with
// at most one '.', optional exponent (E/e, optional sign, at least one digit). Text after the
// number is ignored; text not starting with a number reads 0. '.' is always the decimal point.
// A number too large for a double reads as +/-infinity, one too small as 0.
double readAmount(const QString& text);

// Rounds to `places` decimal places (negative treated as 0), exact halves of the scaled value to
// the even neighbour, all in double: 1.005 -> 1 because 1.005 * 100 is just below 100.5.
double roundAmount(double value, int places);

// Nearest whole number, exact halves to the even neighbour.
double roundHalfEven(double value);

// The number the whole text (surrounding blanks ignored) denotes in the locale's format, or
// with '.' as decimal point; no group separators. nullopt when it is not one finite number
// ("nan", "inf" and numbers too large for a double included).
std::optional<double> readWholeNumber(const QString& text, const QLocale& locale = QLocale());

// readWholeNumber rounded half to even; nullopt unless it lies in -32768..32767. Group
// separators are not accepted, so "1.000" reads as 1 in every locale.
std::optional<qint16> toInt16(const QString& text, const QLocale& locale = QLocale());

// readAmount(text) rounded half to even; nullopt when it lies outside -32768..32767.
std::optional<qint16> leadingInt16(const QString& text);

} // namespace money

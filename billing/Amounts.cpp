#include "billing/Amounts.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace money {

namespace {

// From 2^52 on every double is a whole number.
constexpr double kAllWhole = 4503599627370496.0;

std::optional<qint16> toInt16Range(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = roundHalfEven(value);
    if (rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// One unit less in the last digit of a run of decimal digits that is not all zeros.
void stepLastDigitDown(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '0') {
            --*it;
            return;
        }
        *it = '9';
    }
}

} // namespace

QString formatAmount(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");

    // Scientific form with 15 significant digits, e.g. "-1.23456789012346e+17"; unlike printf,
    // to_chars ignores the process locale that QCoreApplication takes from the environment.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string_view sci(buf, res.ptr - buf);

    const bool negative = sci.front() == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // Near the largest double, rounding to 15 digits goes past it and the text would read back
    // as infinity; those few values are cut to 15 digits instead.
    double back = 0.0;
    if (exponent == std::numeric_limits<double>::max_exponent10 &&
        std::from_chars(sci.data(), sci.data() + sci.size(), back).ec ==
            std::errc::result_out_of_range)
        stepLastDigitDown(digits);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The first digit stands for 10^exponent.
    const int count = static_cast<int>(digits.size());
    std::string plain;
    if (exponent < 0)
        plain = "0." + std::string(-exponent - 1, '0') + digits;
    else if (exponent + 1 >= count)
        plain = digits + std::string(exponent + 1 - count, '0');
    else
        plain = digits.substr(0, exponent + 1) + '.' + digits.substr(exponent + 1);

    return QString::fromLatin1((negative ? "-" : "") + plain);
}

double readAmount(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    // The number's characters, all ASCII; from_chars takes no '+' and no locale.
    std::string number;
    const auto takeDigits = [&](qsizetype& at, std::string& into) {
        const qsizetype start = at;
        while (at < n && isDigit(text[at]))
            into += char(text[at++].unicode());
        return at > start;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    bool hasDigits = takeDigits(i, number);
    if (i < n && text[i] == u'.') {
        number += '.';
        hasDigits = takeDigits(++i, number) || hasDigits;
    }
    if (!hasDigits)
        return 0.0;

    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        if (takeDigits(j, exponent))
            number += exponent;
    }

    double value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range)
        // QString::toDouble is locale-free too, and gives the signed infinity on overflow and 0
        // on underflow, which is what a reading should give.
        return QString::fromLatin1(number).toDouble();
    return value;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= kAllWhole)
        return value;
    const double magnitude = std::fabs(value);
    const double floor = std::floor(magnitude);
    const double rest = magnitude - floor; // exact below 2^52
    double rounded = floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0.0))
        rounded += 1.0;
    return std::copysign(rounded, value);
}

double roundAmount(double value, int places) {
    const double scale = std::pow(10.0, places < 0 ? 0 : places);
    const double scaled = value * scale;
    // Already whole at this scale (or out of range): scaling back would only add error.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kAllWhole)
        return value;
    return roundHalfEven(scaled) / scale;
}

std::optional<double> readWholeNumber(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    QLocale native = locale;
    native.setNumberOptions(native.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = native.toDouble(trimmed, &ok);
    if (!ok) {
        QLocale dotted = QLocale::c();
        dotted.setNumberOptions(dotted.numberOptions() | QLocale::RejectGroupSeparator);
        value = dotted.toDouble(trimmed, &ok);
    }
    // QLocale also reads "nan" and "inf"; neither is a number a cashier can mean.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint16> toInt16(const QString& text, const QLocale& locale) {
    const std::optional<double> value = readWholeNumber(text, locale);
    if (!value)
        return std::nullopt;
    return toInt16Range(*value);
}

std::optional<qint16> leadingInt16(const QString& text) {
    return toInt16Range(readAmount(text));
}

} // namespace money

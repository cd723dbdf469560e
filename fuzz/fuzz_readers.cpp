// libFuzzer target for the readers and writers of amounts and times of day. Each input is read as
// a locale choice and a text, and its first bytes also as a double and a time of day; every
// reading is checked for the promises the readers make, and every written text for reading back.
#include "billing/Amounts.h"
#include "billing/TimeText.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QTime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

void require(bool holds, const char* what, const QString& detail) {
    if (!holds)
        fail(what, detail);
}

QString shown(double value) {
    return QString::number(value, 'g', 17);
}

// Within one unit of the 15th significant digit (the subnormals hold fewer digits than that).
bool closeEnough(double back, double value) {
    return std::fabs(back - value) <=
           1e-14 * std::fabs(value) + std::numeric_limits<double>::denorm_min();
}

const QList<QLocale>& everyLocale() {
    static const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return locales;
}

void checkWrittenAmount(double value) {
    const QString text = money::formatAmount(value);
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    require(plain.match(text).hasMatch(), "formatAmount wrote a form that is not plain", text);
    if (!std::isfinite(value)) {
        require(text == u"0", "formatAmount of a non-finite value", text);
        return;
    }
    const double back = money::readAmount(text);
    require(std::isfinite(back), "formatAmount's text reads back as infinity", text);
    require(closeEnough(back, value), "formatAmount's text reads back too far off",
            shown(value) + QStringLiteral(" -> ") + text);
    require(money::formatAmount(back) == text, "formatAmount is not stable on its own text", text);
}

void checkAmountText(const QString& text) {
    const double value = money::readAmount(text);
    require(!std::isnan(value), "readAmount gave NaN", text);
    if (std::isfinite(value))
        checkWrittenAmount(value);
    if (const auto whole = money::leadingInt16(text))
        require(*whole == money::roundHalfEven(value), "leadingInt16 differs from readAmount",
                text);
}

void checkWholeNumber(const QString& text, const QLocale& locale) {
    const std::optional<double> value = money::readWholeNumber(text, locale);
    const std::optional<qint16> whole = money::toInt16(text, locale);
    if (!value) {
        require(!whole, "toInt16 read what readWholeNumber refused", text);
        return;
    }
    require(std::isfinite(*value), "readWholeNumber gave a value that is not a number", text);
    if (whole)
        require(*whole == money::roundHalfEven(*value), "toInt16 differs from readWholeNumber",
                text);
    const QString written = money::formatAmount(*value);
    const std::optional<double> back = money::readWholeNumber(written, locale);
    require(back && closeEnough(*back, *value), "readWholeNumber refuses formatAmount's text",
            text + QStringLiteral(" -> ") + written);
}

void checkTime(const QTime& time, const QLocale& locale) {
    // Qt reads no digits outside the BMP (Chakma, Adlam, ...); the till's own tests skip those.
    if (locale.zeroDigit().size() > 1)
        return;
    const QString text = timetext::timeOfDayText(time, locale);
    const std::optional<QTime> back = timetext::parseTimeOfDay(text, locale);
    require(back && *back == time, "a written time of day does not read back",
            locale.name() + QStringLiteral(": ") + text);
}

void checkTimeText(const QString& text, const QLocale& locale) {
    const std::optional<QTime> time = timetext::parseTimeOfDay(text, locale);
    if (!time)
        return;
    require(time->isValid(), "parseTimeOfDay gave an invalid time", text);
    // Written texts carry whole seconds.
    checkTime(QTime(time->hour(), time->minute(), time->second()), locale);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QList<QLocale>& locales = everyLocale();
    const QLocale& locale = locales[data[0] % locales.size()];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    checkAmountText(text);
    checkWholeNumber(text, locale);
    checkTimeText(text, locale);

    if (size >= 1 + sizeof(double)) {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        checkWrittenAmount(value);
        std::uint64_t bits;
        std::memcpy(&bits, data + 1, sizeof bits);
        checkTime(QTime::fromMSecsSinceStartOfDay(int(bits % 86400) * 1000), locale);
    }
    return 0;
}

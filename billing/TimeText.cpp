#include "billing/TimeText.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace timetext {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F) ||
           c == QChar(0x2007);
}

// Newer CLDR data puts a narrow no-break space before AM/PM; texts typed or stored elsewhere
// have a plain one. Both sides are brought to plain spaces before they are compared.
QString plainBlanks(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (isBlank(c))
            c = u' ';
    return out;
}

void dropTrailing(QString& out, auto pred) {
    while (!out.isEmpty() && pred(out.back()))
        out.chop(1);
}

QString withoutZone(const QString& format) {
    QString out;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted literal text may contain a 't' of its own.
            const qsizetype close = format.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            out += format.mid(i, end - i);
            i = end;
            continue;
        }
        if (c != u't') {
            out += c;
            ++i;
            continue;
        }

        dropTrailing(out, isBlank);
        QChar closer;
        if (out.endsWith(u'(') || out.endsWith(u'[')) {
            closer = out.back() == u'(' ? u')' : u']';
            out.chop(1);
            dropTrailing(out, isBlank);
        }
        while (i < n && format[i] == u't')
            ++i;
        while (i < n && isBlank(format[i]))
            ++i;
        if (!closer.isNull() && i < n && format[i] == closer) {
            ++i;
            while (i < n && isBlank(format[i]))
                ++i;
        }
        if (i == n)
            dropTrailing(out, [](QChar ch) { return ch == u',' || isBlank(ch); });
        else if (!out.isEmpty())
            out += u' ';
    }
    return out.trimmed();
}

// The am/pm section of a format ("AP", "ap", "A" or "a" outside quoted text): start and length.
std::optional<std::pair<qsizetype, qsizetype>> amPmSection(const QString& format) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'A' || c == u'a'))
            return std::pair(i, i + 1 < format.size() && format[i + 1].toUpper() == u'P' ? 2 : 1);
    }
    return std::nullopt;
}

// Qt 6.4 copies a matched am/pm text with the length of the text it looked at, which is the
// longer of the locale's two when more text follows: with the shorter one first (ee_GH
// "ŋdi ga 9:05:07", as_IN's pm), it reads past the copy's end and refuses the time. With the
// marker moved to the end of both the text and the format, Qt looks at the marker alone.
void moveAmPmLast(QString& text, QString& format, const QLocale& locale) {
    const auto section = amPmSection(format);
    if (!section || locale.amText().size() == locale.pmText().size())
        return;
    const auto [at, length] = *section;
    if (format.mid(at + length).trimmed().isEmpty())
        return;
    QStringList markers{locale.amText(), locale.pmText()};
    // The longer first: one marker may begin with the other.
    if (markers[0].size() < markers[1].size())
        markers.swapItemsAt(0, 1);
    for (const QString& marker : markers) {
        const qsizetype found = text.indexOf(marker, 0, Qt::CaseInsensitive);
        if (marker.isEmpty() || found < 0)
            continue;
        const QString typed = text.mid(found, marker.size());
        text = (text.left(found) + text.mid(found + marker.size())).trimmed() + u' ' + typed;
        format =
            (format.left(at) + format.mid(at + length)).trimmed() + u' ' + format.mid(at, length);
        return;
    }
}

std::optional<QTime> read(QString text, QString format, const QLocale& locale) {
    if (format.isEmpty())
        return std::nullopt;
    moveAmPmLast(text, format, locale);
    const QTime time = locale.toTime(text, format);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

void addOnce(QStringList& list, const QString& item) {
    if (!list.contains(item))
        list << item;
}

// Some locales (es_US, es_CO, ...) have a no-break space inside their am/pm texts, which Qt
// only matches verbatim; so the text is also tried with those texts restored.
QStringList textVariants(const QString& plain, const QLocale& locale) {
    QStringList variants{plain};
    QString restored = plain;
    for (const QString& marker : {locale.amText(), locale.pmText()}) {
        const QString plainMarker = plainBlanks(marker);
        if (!marker.isEmpty() && plainMarker != marker)
            restored.replace(plainMarker, marker, Qt::CaseInsensitive);
    }
    addOnce(variants, restored);
    return variants;
}

} // namespace

QString timeOfDayFormat(const QLocale& locale) {
    return plainBlanks(withoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString timeOfDayText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, timeOfDayFormat(locale));
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

std::optional<QDate> parseShortDate(const QString& text, const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(plainBlanks(text).trimmed(), format);
    if (!date.isValid())
        return std::nullopt;
    // Qt reads "yy" as a year of the 1900s.
    if (!format.contains(QLatin1String("yyyy")) && date.year() < 2000)
        date = date.addYears(100);
    return date;
}

std::optional<QTime> parseTimeOfDay(const QString& text, const QLocale& locale) {
    const QString plain = plainBlanks(text).trimmed();
    if (plain.isEmpty())
        return std::nullopt;

    QStringList localeForms{timeOfDayFormat(locale)};
    for (const QString& form :
         {locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat)}) {
        addOnce(localeForms, form);
        addOnce(localeForms, plainBlanks(form));
    }
    const QStringList texts = textVariants(plain, locale);
    for (const QString& form : localeForms)
        for (const QString& candidate : texts)
            if (auto time = read(candidate, form, locale))
                return time;

    const QLocale c = QLocale::c();
    for (const char* form : {"H:mm:ss", "H:mm", "HH:mm:ss", "HH.mm.ss"})
        if (auto time = read(plain, QString::fromLatin1(form), c))
            return time;

    // Qt's handling of a lower-case am/pm differs between versions; upper case reads in all.
    const QString upper = plain.toUpper();
    for (const char* form : {"h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP"})
        if (auto time = read(upper, QString::fromLatin1(form), c))
            return time;
    return std::nullopt;
}

TimeOfDayReader::TimeOfDayReader(const QLocale& locale)
    : locale_(locale), format_(timeOfDayFormat(locale)),
      // Qt reads no digits outside the BMP: there a text of the locale's own does not read back.
      recognises_(locale.zeroDigit().size() == 1) {}

std::optional<QTime> TimeOfDayReader::recognise(const QString& text) const {
    // The first three numbers of the text, in the locale's digits or any other.
    std::array<int, 3> numbers{};
    int found = 0;
    int number = -1;
    for (const QChar c : text) {
        const int digit = c.digitValue();
        if (digit >= 0) {
            number = std::min(number < 0 ? digit : number * 10 + digit, 1000);
            continue;
        }
        if (number >= 0) {
            numbers[found++] = number;
            number = -1;
            if (found == 3)
                break;
        }
    }
    if (number >= 0 && found < 3)
        numbers[found++] = number;
    if (found != 3)
        return std::nullopt;
    const auto [hour, minute, second] = numbers;
    // The hour as written on a 24-hour clock, else after or before noon on a 12-hour one.
    for (const int candidate : {hour, hour % 12 + 12, hour % 12}) {
        const QTime time(candidate, minute, second);
        if (time.isValid() && locale_.toString(time, format_) == text)
            return time;
    }
    return std::nullopt;
}

std::optional<QTime> TimeOfDayReader::read(const QString& text) const {
    if (recognises_)
        if (const std::optional<QTime> time = recognise(text))
            return time;
    return parseTimeOfDay(text, locale_);
}

} // namespace timetext

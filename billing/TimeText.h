#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

// Times of day and dates are stored as texts in the system's forms.
namespace timetext {

// The locale's long time format without its time-zone part ('t' with the blanks, brackets or
// comma around it), blanks as plain spaces: en_US "h:mm:ss AP", C and de_DE "HH:mm:ss".
QString timeOfDayFormat(const QLocale& locale = QLocale());

QString timeOfDayText(const QTime& time, const QLocale& locale = QLocale());

// The date in the locale's short format.
QString shortDateText(const QDate& date, const QLocale& locale = QLocale());

// A date the till wrote with shortDateText under `locale`; empty when the text is no such date.
// A two-digit year is one of 2000-2099: the till writes the day it runs on.
std::optional<QDate> parseShortDate(const QString& text, const QLocale& locale = QLocale());

// Tries, in order: timeOfDayFormat, the locale's short and long time formats, "H:mm:ss", "H:mm",
// "HH:mm:ss", "HH.mm.ss", then "h:mm:ss AP" and "h:mm AP" with or without the blank and am/pm in
// any case. Surrounding blanks are ignored; no-break and narrow no-break spaces count as spaces.
std::optional<QTime> parseTimeOfDay(const QString& text, const QLocale& locale = QLocale());

// Reads many time texts of one locale, each as parseTimeOfDay does. A text in timeOfDayFormat is
// recognised by writing the time its numbers name and comparing, several times quicker than
// parsing it; that its time is what parsing gives rests on such texts reading back.
class TimeOfDayReader {
public:
    explicit TimeOfDayReader(const QLocale& locale = QLocale());
    std::optional<QTime> read(const QString& text) const;

private:
    std::optional<QTime> recognise(const QString& text) const;

    QLocale locale_;
    QString format_;
    bool recognises_;
};

} // namespace timetext

#pragma once

// The X report (a shift so far; reading it changes nothing) and the Z report (a closed shift) as
// lines, for a window and for the receipt printer:
//   shiftreport::lines / shiftreport::linesOf: the lines;
//   shiftreport::layout: the lines laid out on the shop's receipt paper;
//   printShiftReport (records/ShiftReportPrinter.h): printed on the default printer.

#include "billing/ReceiptLayout.h"
#include "store/Shifts.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class Database;
struct ShopSettings;

// A heading when `value` is empty, else a label with its value at the right; a rule alone when
// `rule`. Centred lines head the report.
struct ShiftReportLine {
    QString label;
    QString value;
    bool bold = false;
    bool rule = false;
    bool centred = false;

    bool operator==(const ShiftReportLine&) const = default;
};

namespace shiftreport {

// "X REPORT – shift so far" while the shift is open, else "Z REPORT No. n".
QString title(const ShiftRecord& shift);

// The report of the shift from its record, figures and entries, amounts as the day report shows
// them: the currency unit before each, rounded to the shop's places.
std::vector<ShiftReportLine> lines(const ShiftRecord& shift, const ShiftFigures& figures,
                                   const std::vector<ShiftEntry>& entries,
                                   const ShopSettings& settings, const QDateTime& printedAt);

// The same, read from the store; nullopt when there is no such shift.
std::optional<std::vector<ShiftReportLine>>
linesOf(Database& db, qint64 shiftNo, const ShopSettings& settings, const QDateTime& printedAt);

// The lines on the receipt paper: on a roll long texts wrap and a value too wide for its label's
// line goes below it, as on the receipt.
ReceiptLayout layout(const std::vector<ShiftReportLine>& lines, ReceiptPaper paper,
                     int pageWidthTwips, const ReceiptTextWidth& textWidth,
                     const ReceiptLineHeight& lineHeight);

} // namespace shiftreport

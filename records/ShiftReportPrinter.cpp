/*
 * Prints the report lines through the shared receipt printing path. The document is named after
 * the report's title. The layout is built from the lines only when the printer supplies its page
 * width and text measures.
 */
#include "records/ShiftReportPrinter.h"

#include "billing/ReceiptPrinter.h"
#include "store/ShopSettings.h"

bool printShiftReport(const std::vector<ShiftReportLine>& lines, const ShopSettings& settings,
                      QString* error) {
    // The report's title, its last centred line, names the document.
    QString title;
    for (const ShiftReportLine& line : lines)
        if (line.centred)
            title = line.label;
    return printReceiptLayout(
        QStringLiteral("Quillmere ") + title, QStringLiteral("report"), settings.receiptPaper,
        [&](int width, const ReceiptTextWidth& textWidth, const ReceiptLineHeight& lineHeight) {
            // The layout uses the same paper setting that is passed to the printer, so the roll or
            // page choice matches.
            return shiftreport::layout(lines, settings.receiptPaper, width, textWidth, lineHeight);
        },
        nullptr, error);
}

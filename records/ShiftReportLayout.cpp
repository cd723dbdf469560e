/*
 * Lays the report lines out on receipt paper. Rules become separators, centred lines use a
 * 12-point text face, and headings and pairs use a 10-point typewriter face, bold wherever the
 * line asks.
 */
#include "billing/ReceiptPage.h"
#include "records/ShiftReport.h"

namespace {
const QString kTextFace = QStringLiteral("Calibri");
const QString kTypewriterFace = QStringLiteral("Lucida Sans Typewriter");
} // namespace

namespace shiftreport {

ReceiptLayout layout(const std::vector<ShiftReportLine>& lines, ReceiptPaper paper,
                     int pageWidthTwips, const ReceiptTextWidth& textWidth,
                     const ReceiptLineHeight& lineHeight) {
    // The page is told it is on a roll for any paper other than a full printer page, which is what
    // makes long texts wrap.
    ReceiptPage page(pageWidthTwips, paper != ReceiptPaper::PrinterPage, textWidth, lineHeight);
    // A gap before the first line. The gap after the last line is twice as large.
    page.down(200);
    for (const ShiftReportLine& line : lines) {
        // The rule flag is tested first and centring second, so a centred line never becomes a
        // heading or a pair, whatever its value holds.
        if (line.rule) {
            page.separator();
        } else if (line.centred) {
            page.setFont(kTextFace, 12, line.bold);
            page.centred(line.label);
        } else if (line.value.isEmpty()) {
            page.setFont(kTypewriterFace, 10, line.bold);
            page.left(line.label);
        } else {
            page.setFont(kTypewriterFace, 10, line.bold);
            page.pair(line.label, line.value);
        }
    }
    page.down(400);
    return page.finish();
}

} // namespace shiftreport

/*
 * Prints a receipt layout on the default printer. For a roll, a provisional page as long as it is
 * wide is set first, so the printer's resolution is known. The caller's builder then lays the
 * document out in twips with the printer's font metrics, and the roll's page is set as long as the
 * layout. The painter walks the operations in order and breaks plain pages before the bottom room.
 * Any failure returns false with a message naming the printer.
 */
#include "billing/ReceiptPrinter.h"

#include "shell/MessageBoxes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kMmPerInch = 25.4;
// Room kept below the last line of a page: one line of the largest type printed.
constexpr int kPageBottomTwips = 400;

const QString kStoredNote =
    QStringLiteral("The bill is stored; it can be reprinted from the Transactions Log.");

// A reprint from the bill-editing window stores nothing, so only a save may promise the bill.
QString forOccasion(const QString& problem, ReceiptOccasion occasion) {
    // Only an AfterSave problem gains the note that the bill is stored; a reprint's stays as it
    // is.
    return occasion == ReceiptOccasion::AfterSave ? problem + u' ' + kStoredNote : problem;
}

void installFontSubstitutes() {
    // The static's initialiser runs on the first call only, so the substitutions are registered
    // once per process.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito"));
        QFont::insertSubstitution(QStringLiteral("Lucida Sans Typewriter"),
                                  QStringLiteral("DejaVu Sans Mono"));
        return true;
    }();
    Q_UNUSED(done);
}

QFont toQFont(const ReceiptFont& font) {
    QFont qfont(font.face);
    qfont.setPointSize(font.pointSize);
    qfont.setBold(font.bold);
    return qfont;
}

void setProgress(QProgressBar* bar, int value) {
    if (!bar)
        return;
    bar->setValue(value);
    // repaint draws the bar at once, since printing runs on without returning to the event loop
    // until the document is done.
    bar->repaint();
}

// Twips to the printer's device units and back.
class Scale {
public:
    explicit Scale(double dpi) : dpi_(dpi) {}
    double device(double twips) const { return twips * dpi_ / kTwipsPerInch; }
    // At 600 dpi, 1440 twips give 600 device units and 300 device units give 720 twips; twips()
    // rounds to the nearest.
    int twips(double device) const {
        return static_cast<int>(std::lround(device * kTwipsPerInch / dpi_));
    }

private:
    double dpi_;
};

// A roll's page: the paper's width, its printable width between the side margins, and as long
// as the receipt, so the printer feeds no blank paper.
bool useRoll(QPrinter& printer, ReceiptPaper paper, double heightMm) {
    const double width = receiptpaper::paperWidthMm(paper);
    // For an 80 mm paper with 72 mm printable, each side margin is 4 mm.
    const double side = (width - receiptpaper::printableWidthMm(paper)) / 2;
    return printer.setPageSize(QPageSize(QSizeF(width, heightMm), QPageSize::Millimeter,
                                         QStringLiteral("Roll %1 mm").arg(width),
                                         QPageSize::ExactMatch)) &&
           printer.setPageMargins(QMarginsF(side, 0, side, 0), QPageLayout::Millimeter);
}

} // namespace

bool printReceiptLayout(const QString& docName, const QString& what, ReceiptPaper paper,
                        const ReceiptLayoutBuilder& build, QProgressBar* progressOrNull,
                        QString* error) {
    installFontSubstitutes();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("No default printer is set up, so the %1 was not printed.")
                         .arg(what);
        return false;
    }

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(docName);
    const QString failed =
        QStringLiteral("The %1 could not be printed on \"%2\".").arg(what, info.printerName());
    const bool roll = paper != ReceiptPaper::PrinterPage;
    // Measuring needs only the resolution; the roll's length follows from the layout.
    if (roll && !useRoll(printer, paper, receiptpaper::paperWidthMm(paper))) {
        if (error)
            *error = failed;
        return false;
    }

    const Scale scale(printer.logicalDpiX());
    const ReceiptTextWidth textWidth = [&](const ReceiptFont& font, const QString& text) {
        return scale.twips(QFontMetricsF(toQFont(font), &printer).horizontalAdvance(text));
    };
    const ReceiptLineHeight lineHeight = [&](const ReceiptFont& font) {
        return scale.twips(QFontMetricsF(toQFont(font), &printer).height());
    };
    // A roll's width comes from its printable millimetres, e.g. 72 mm gives 72 × 1440 / 25.4 =
    // 4081 twips after truncation; plain paper uses the printer's page width.
    const int pageWidth =
        roll ? static_cast<int>(receiptpaper::printableWidthMm(paper) * kTwipsPerInch / kMmPerInch)
             : scale.twips(printer.width());
    // The builder runs once, against the provisional page, and its endY decides the roll's length.
    const ReceiptLayout layout = build(pageWidth, textWidth, lineHeight);
    QPainter painter;
    // The roll's length is set before begin, so the first page already takes it: an endY of 14400
    // twips makes 254 mm.
    if ((roll && !useRoll(printer, paper, layout.endY * kMmPerInch / kTwipsPerInch)) ||
        !painter.begin(&printer)) {
        if (error)
            *error = failed;
        return false;
    }

    QPen pen(Qt::black);
    // A 10-twip line is about 4 device units at 600 dpi.
    pen.setWidthF(scale.device(10));
    // A page's document longer than the page goes on on the next; a roll is as long as it.
    const int pageHeight = scale.twips(printer.height());
    int pageTop = 0;
    for (const ReceiptOp& op : layout.ops) {
        // Progress marks have no place on paper, so they never break a page. On a page 15000 twips
        // high, an op 14700 below pageTop needs 15100, so it starts the next page, where pageTop
        // becomes its y.
        if (!roll && op.kind != ReceiptOp::Kind::Progress &&
            op.y - pageTop + kPageBottomTwips > pageHeight) {
            if (!printer.newPage()) {
                if (error)
                    *error = failed;
                return false;
            }
            pageTop = op.y;
        }
        switch (op.kind) {
        case ReceiptOp::Kind::Text: {
            const QFont font = toQFont(op.font);
            painter.setFont(font);
            // drawText puts the baseline at the point, so adding the ascent makes op.y the top of
            // the line.
            const double ascent = QFontMetricsF(font, &printer).ascent();
            painter.drawText(QPointF(scale.device(op.x), scale.device(op.y - pageTop) + ascent),
                             op.text);
            break;
        }
        case ReceiptOp::Kind::Line:
            pen.setStyle(op.dashed ? Qt::DashLine : Qt::SolidLine);
            painter.setPen(pen);
            painter.drawLine(QPointF(scale.device(op.x), scale.device(op.y - pageTop)),
                             QPointF(scale.device(op.x2), scale.device(op.y2 - pageTop)));
            break;
        case ReceiptOp::Kind::Progress:
            setProgress(progressOrNull, op.progress);
            break;
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = failed;
        return false;
    }
    return true;
}

bool printReceipt(const ReceiptData& data, QProgressBar* progressOrNull, QString* error) {
    return printReceiptLayout(
        QStringLiteral("Quillmere Bill No ") + data.bill.BillNo, QStringLiteral("receipt"),
        data.shop.paper,
        [&](int width, const ReceiptTextWidth& textWidth, const ReceiptLineHeight& lineHeight) {
            return buildReceipt(data, width, textWidth, lineHeight);
        },
        progressOrNull, error);
}

bool printBillReceipt(QWidget* window, const ReceiptData& data, QProgressBar* progressOrNull,
                      ReceiptOccasion occasion) {
    // Both marks are set before the layout runs; its progress operations move the bar on from
    // there.
    setProgress(progressOrNull, kPrintStartProgress);
    setProgress(progressOrNull, kPrintShopReadyProgress);
    QString error;
    if (!printReceipt(data, progressOrNull, &error)) {
        MessageBoxes::show(window, MessageBoxes::Icon::Exclamation, forOccasion(error, occasion));
        return false;
    }
    return true;
}

/*
 * Lays the PDF report out in one pass, then paints it in a second. Composer places the titles, the
 * totals block, each chart and each breakdown table on a PdfPages sized to the A4 paintable area
 * less a footer band, using keep() so a block that does not fit the rest of a page starts on the
 * next. Only once every page is laid out does write() open a painter and paint each page with its
 * footer, since the footer needs the page count. Sizes are given in points and turned into device
 * units through PdfPages.
 */
#include "reports/ReportPdf.h"

#include "reports/PdfPages.h"
#include "reports/ReportPeriod.h"
#include "reports/ReportTable.h"

#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <numeric>

namespace {

constexpr qreal kMarginMm = 15;
const QColor kHeaderShade(226, 226, 226);
const QColor kRowRule(200, 200, 200);

struct Fonts {
    QFont title;
    QFont subtitle;
    QFont heading;
    QFont body;
    QFont bold;
    QFont note;
    QFont footer;
};

// Carlito is the program's stand-in for Calibri; glyphs it lacks come from DejaVu.
QFont font(qreal points, QFont::Weight weight = QFont::Normal, bool italic = false) {
    QFont f(QStringLiteral("Carlito"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setItalic(italic);
    // Ligatures ("ti", "fi") would come out of the PDF as unknown characters when its text is
    // copied or searched.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

Fonts reportFonts() {
    return {font(20, QFont::Bold),
            font(13),
            font(13, QFont::Bold),
            font(9.5),
            font(9.5, QFont::Bold),
            font(9.5, QFont::Normal, true),
            font(8)};
}

// Splits on spaces only; the first of equally long words wins, and an empty or all-space text
// gives an empty string.
QString longestWord(const QString& text) {
    QString longest;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (word.size() > longest.size())
            longest = word;
    return longest;
}

// Places the report's blocks on the pages.
class Composer {
public:
    Composer(PdfPages& pages, const Fonts& fonts)
        : pages_(pages), fonts_(fonts), pad_(pages.points(3.5)), gap_(pages.points(14)) {}

    void titles(const QString& shopName, const QString& range) {
        line(shopName, fonts_.title);
        line(range, fonts_.subtitle);
        pages_.advance(gap_);
    }

    // The figures as the day's report shows them: rules under the customers, the package total,
    // the net total and the discounts; the package total and the final income in bold.
    void totals(const DayTotalsRecord& totals, const QString& currencyUnit) {
        const QList<reporttables::Figure> figures = reporttables::figures(totals);
        // At most 330 points wide, or the page's width when that is less.
        const qreal width = std::min(pages_.width(), pages_.points(330));
        // Every row is one line of body text plus a pad above and below; the whole block is then
        // kept on one page.
        const qreal rowHeight =
            pages_.textHeight(QStringLiteral("0"), fonts_.body, width) + 2 * pad_;
        pages_.keep(headingHeight() + rowHeight * figures.size());
        heading(QStringLiteral("Totals"));
        for (qsizetype i = 0; i < figures.size(); ++i) {
            const reporttables::Figure& figure = figures[i];
            // Positions in the order of reporttables::figures pick the bold rows and the rules
            // below; a change of that order moves them.
            const QFont& font = i == 3 || i == 7 ? fonts_.bold : fonts_.body;
            const QString value =
                figure.money ? currencyUnit + u' ' + figure.value.text : figure.value.text;
            pages_.advance(pad_);
            pages_.text(0, width * 0.7, figure.caption, font);
            pages_.text(width * 0.7, width * 0.3, value, font, Qt::AlignRight);
            // The rest of the row's height, leaving y at its bottom, where the rule goes.
            pages_.advance(rowHeight - pad_);
            if (i == 0 || i == 3 || i == 5 || i == 6)
                pages_.rule(0, width, pages_.points(0.6), Qt::black);
        }
        pages_.advance(gap_);
    }

    void chart(const ReportChart& chart) {
        if (chart.image.isNull())
            return;
        const qreal titleHeight = headingHeight();
        // Scaled to the page's width keeping the image's aspect: a 1200×900 image on a 2000-unit
        // width becomes 2000×1500.
        QSizeF size(pages_.width(), pages_.width() * chart.image.height() / chart.image.width());
        const qreal tallest = pages_.pageRoom() - titleHeight - gap_;
        // A chart taller than a fresh page could hold shrinks both ways: with 1200 units of room,
        // 2000×1500 becomes 1600×1200, centred 200 in from the left.
        if (size.height() > tallest)
            size = QSizeF(size.width() * tallest / size.height(), tallest);
        pages_.keep(titleHeight + size.height());
        heading(chart.title);
        const qreal x = pages_.left() + (pages_.width() - size.width()) / 2;
        // The image rectangle is absolute, so left() is added here, while text() takes x from the
        // area's left.
        pages_.image(QRectF(QPointF(x, pages_.top()), size), chart.image);
        pages_.advance(size.height() + gap_);
    }

    void table(const ReportTable& table) {
        const QList<qreal> widths = columnWidths(table);
        const qreal headerHeight = rowHeight(headerCells(table), widths, fonts_.bold);
        // An empty table's single row is sized for one line of the note font.
        const qreal firstRow = table.rows.isEmpty()
                                   ? rowHeight({reporttables::text(QStringLiteral("0"))},
                                               {pages_.width()}, fonts_.note)
                                   : rowHeight(table.rows.first(), widths, fonts_.body);
        // The heading, the header and the first row go onto one page together, so a heading is
        // never left alone at a page's foot.
        pages_.keep(headingHeight() + headerHeight + firstRow);
        heading(table.title);
        header(table, widths, headerHeight);
        if (table.rows.isEmpty()) {
            pages_.advance(pad_);
            pages_.text(pad_, pages_.width(), QStringLiteral("Nothing in this range."),
                        fonts_.note);
            pages_.advance(firstRow - pad_);
        }
        for (const QList<ReportCell>& cells : table.rows) {
            const qreal height = rowHeight(cells, widths, fonts_.body);
            // A row that does not fit starts a page with the heading marked continued and the
            // header again; at a page's top it is placed anyway, so a row taller than a page never
            // starts page after page.
            if (height > pages_.room() && !pages_.atPageTop()) {
                pages_.newPage();
                heading(table.title + QStringLiteral(" (continued)"));
                header(table, widths, headerHeight);
            }
            row(cells, widths, fonts_.body, height);
            pages_.rule(0, sum(widths), pages_.points(0.4), kRowRule);
        }
        pages_.advance(gap_);
    }

private:
    void line(const QString& text, const QFont& font) {
        const qreal height = pages_.textHeight(text, font, pages_.width());
        pages_.keep(height);
        pages_.text(0, pages_.width(), text, font);
        pages_.advance(height);
    }

    qreal headingHeight() const {
        // One line of the heading font, with tall letters and a descender, plus a pad.
        return pages_.textHeight(QStringLiteral("Ag"), fonts_.heading, pages_.width()) + pad_;
    }

    void heading(const QString& text) {
        pages_.text(0, pages_.width(), text, fonts_.heading);
        pages_.advance(headingHeight());
    }

    static QList<ReportCell> headerCells(const ReportTable& table) {
        QList<ReportCell> cells;
        for (qsizetype i = 0; i < table.header.size(); ++i)
            cells.append({table.header[i], numeric(table, i)});
        return cells;
    }

    static bool numeric(const ReportTable& table, qsizetype column) {
        return !table.rows.isEmpty() && column < table.rows.first().size() &&
               table.rows.first()[column].number;
    }

    void header(const ReportTable& table, const QList<qreal>& widths, qreal height) {
        pages_.fill(QRectF(pages_.left(), pages_.top(), sum(widths), height), kHeaderShade);
        row(headerCells(table), widths, fonts_.bold, height);
    }

    qreal rowHeight(const QList<ReportCell>& cells, const QList<qreal>& widths,
                    const QFont& font) const {
        qreal height = 0;
        // The tallest cell sets the row's height; text wraps in the column less both pads, and
        // cells past the last width are ignored.
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i)
            height = std::max(height, pages_.textHeight(cells[i].text, font, widths[i] - 2 * pad_));
        return height + 2 * pad_;
    }

    void row(const QList<ReportCell>& cells, const QList<qreal>& widths, const QFont& font,
             qreal height) {
        pages_.advance(pad_);
        qreal x = 0;
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
            pages_.text(x + pad_, widths[i] - 2 * pad_, cells[i].text, font,
                        cells[i].number ? Qt::AlignRight : Qt::AlignLeft);
            x += widths[i];
        }
        pages_.advance(height - pad_);
    }

    static qreal sum(const QList<qreal>& widths) {
        return std::accumulate(widths.begin(), widths.end(), 0.0);
    }

    // Each column as wide as its widest cell, a narrow table stretched to 60 % of the page and a
    // wide one to all of it; when the page is too narrow for that, every column keeps its longest
    // word on one line and the texts wrap.
    QList<qreal> columnWidths(const ReportTable& table) const {
        const qsizetype columns = table.header.size();
        QList<qreal> natural(columns, 0);
        QList<qreal> least(columns, 0);
        for (qsizetype i = 0; i < columns; ++i) {
            natural[i] = pages_.textWidth(table.header[i], fonts_.bold);
            least[i] = pages_.textWidth(longestWord(table.header[i]), fonts_.bold);
        }
        for (const QList<ReportCell>& cells : table.rows) {
            for (qsizetype i = 0; i < columns && i < cells.size(); ++i) {
                natural[i] = std::max(natural[i], pages_.textWidth(cells[i].text, fonts_.body));
                least[i] =
                    std::max(least[i], pages_.textWidth(longestWord(cells[i].text), fonts_.body));
            }
        }
        for (qsizetype i = 0; i < columns; ++i) {
            natural[i] += 2 * pad_;
            // A column's least width never exceeds its natural one, so each column's slack is zero
            // or more.
            least[i] = std::min(least[i] + 2 * pad_, natural[i]);
        }
        const qreal naturalSum = sum(natural);
        const qreal leastSum = sum(least);
        const qreal page = pages_.width();
        // Tables of more than four columns stretch to the whole page, others to 60 percent.
        const qreal stretched = columns > 4 ? page : page * 0.6;
        QList<qreal> widths(columns, 0);
        for (qsizetype i = 0; i < columns; ++i) {
            // With a 1000-unit page and two columns (600 stretched): natural 200 and 200 become
            // 300 and 300; natural 300 and 500 stay; least 100 and 100 with natural 300 and 900
            // share the 800 left over in proportion to slack 200 and 800, giving 260 and 740. When
            // even the least widths exceed the page they are scaled down to it and long words
            // break.
            if (naturalSum <= stretched)
                widths[i] = natural[i] * stretched / naturalSum;
            else if (naturalSum <= page)
                widths[i] = natural[i];
            else if (leastSum >= page)
                widths[i] = least[i] * page / leastSum;
            else
                widths[i] = least[i] +
                            (page - leastSum) * (natural[i] - least[i]) / (naturalSum - leastSum);
        }
        return widths;
    }

    PdfPages& pages_;
    const Fonts& fonts_;
    qreal pad_;
    qreal gap_;
};

} // namespace

namespace reportpdf {

bool write(const ReportDocument& document, QIODevice& out, const ExportControl& control) {
    const RangeReport& report = document.report;
    const QString range = reportperiod::describe({report.from, report.to});
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    // 300 dots per inch: every device unit below is a pixel at that resolution.
    writer.setResolution(300);
    writer.setTitle(document.shopName + QStringLiteral(" – ") + range);
    writer.setCreator(QStringLiteral("Quillmere 1.0"));

    const Fonts fonts = reportFonts();
    // The paint rectangle lies inside the margins and the painter's origin is its corner, so only
    // its size is used, placed at (0, 0).
    const QRectF paintable(QPointF(0, 0),
                           writer.pageLayout().paintRectPixels(writer.resolution()).size());
    // 24 points in device units, reserved below the layout area for the footer.
    const qreal footerHeight = writer.logicalDpiY() * 24 / 72.0;
    PdfPages pages(writer, paintable.adjusted(0, 0, 0, -footerHeight));
    Composer composer(pages, fonts);
    composer.titles(document.shopName, range);
    composer.totals(report.totals, document.currencyUnit);
    for (const ReportChart& chart : document.charts)
        composer.chart(chart);
    // Totals was laid out above as the figures block, so its table is skipped.
    for (const reporttables::Breakdown breakdown : reporttables::breakdowns()) {
        if (breakdown != reporttables::Breakdown::Totals)
            composer.table(reporttables::table(report, breakdown));
    }

    QPainter painter;
    if (!painter.begin(&writer))
        throw ExportFailure(QStringLiteral("The PDF could not be started."));
    const qsizetype count = pages.pages().size();
    const QRectF footer(0, paintable.bottom() - footerHeight / 2, paintable.width(),
                        footerHeight / 2);
    for (qsizetype i = 0; i < count; ++i) {
        // Cancellation is checked before each page; the PDF is ended with the pages painted so
        // far.
        if (control.cancelled()) {
            painter.end();
            return false;
        }
        if (i > 0)
            writer.newPage();
        PdfPages::paint(painter, pages.pages()[i]);
        // The left text gets three quarters of the width, leaving room for the page number on the
        // right.
        PdfPages::paintText(painter, footer.adjusted(0, 0, -footer.width() / 4, 0),
                            document.shopName + QStringLiteral(" – ") + range, fonts.footer,
                            Qt::AlignLeft);
        PdfPages::paintText(painter, footer, QStringLiteral("Page %1 of %2").arg(i + 1).arg(count),
                            fonts.footer, Qt::AlignRight);
        control.report(i + 1, count);
    }
    painter.end();
    return true;
}

} // namespace reportpdf

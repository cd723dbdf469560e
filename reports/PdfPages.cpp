/*
 * Lays out report content as pages of recorded items before anything is drawn: text, fills and
 * images are placed at the current y in the printable area, and paint() later replays one page's
 * items on a painter. Text is measured by textHeight() and drawn by paintText() through the same
 * layOut(), so a measured height matches the painted one when the painter draws on the same
 * device. keep() opens a new page when a block will not fit, and the constructor opens the first
 * page so place() always has one.
 */
#include "reports/PdfPages.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

// Line breaks in stored texts become line separators; tabs and carriage returns blanks.
QString displayed(QString text) {
    // The CR LF pair is replaced first, so a Windows line break becomes one separator, not two.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    text.replace(u'\t', u' ');
    return text;
}

// Lays the text out in lines of `width`; returns the height taken.
qreal layOut(QTextLayout& layout, qreal width, Qt::Alignment alignment) {
    QTextOption option(alignment);
    // A word wider than the line is broken anywhere rather than running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

PdfPages::PdfPages(QPaintDevice& device, const QRectF& area) : device_(device), area_(area) {
    newPage();
}

qreal PdfPages::points(qreal value) const {
    // At a logical 300 dpi, 12 points become 12 × 300 / 72 = 50 device units.
    return value * device_.logicalDpiY() / 72.0;
}

void PdfPages::newPage() {
    pages_.append(Page());
    y_ = area_.top();
}

void PdfPages::keep(qreal height) {
    // On a page that is still empty the block is placed anyway, so one taller than a whole page
    // cannot open empty page after empty page.
    if (height > room() && y_ > area_.top())
        newPage();
}

qreal PdfPages::textHeight(const QString& text, const QFont& font, qreal width) const {
    QTextLayout layout(displayed(text), font, &device_);
    return layOut(layout, width, Qt::AlignLeft);
}

qreal PdfPages::textWidth(const QString& text, const QFont& font) const {
    return QFontMetricsF(font, &device_).horizontalAdvance(displayed(text));
}

void PdfPages::text(qreal x, qreal width, const QString& text, const QFont& font,
                    Qt::Alignment alignment) {
    Item& item =
        place(Item::Kind::Text, QRectF(area_.left() + x, y_, width, textHeight(text, font, width)));
    item.text = text;
    item.font = font;
    item.alignment = alignment;
}

void PdfPages::rule(qreal x, qreal width, qreal thickness, const QColor& color) {
    fill(QRectF(area_.left() + x, y_, width, thickness), color);
}

void PdfPages::fill(const QRectF& rect, const QColor& color) {
    place(Item::Kind::Fill, rect).color = color;
}

void PdfPages::image(const QRectF& rect, const QImage& image) {
    place(Item::Kind::Image, rect).image = image;
}

PdfPages::Item& PdfPages::place(Item::Kind kind, const QRectF& rect) {
    Page& page = pages_.last();
    // The returned reference is used by callers at once, before another append can move the list's
    // storage.
    page.append(Item());
    page.last().kind = kind;
    page.last().rect = rect;
    return page.last();
}

void PdfPages::paint(QPainter& painter, const Page& page) {
    for (const Item& item : page) {
        switch (item.kind) {
        case Item::Kind::Text:
            paintText(painter, item.rect, item.text, item.font, item.alignment);
            break;
        case Item::Kind::Fill:
            painter.fillRect(item.rect, item.color);
            break;
        case Item::Kind::Image:
            painter.drawImage(item.rect, item.image);
            break;
        }
    }
}

void PdfPages::paintText(QPainter& painter, const QRectF& rect, const QString& text,
                         const QFont& font, Qt::Alignment alignment) {
    QTextLayout layout(displayed(text), font, painter.device());
    layOut(layout, rect.width(), alignment);
    // Every text item is drawn in black, whatever the painter's pen was.
    painter.setPen(Qt::black);
    layout.draw(&painter, rect.topLeft());
}

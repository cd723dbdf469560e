#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

// Laying a document out over pages, top to bottom, before anything is painted: so that the
// number of pages is known for every footer, and so that a block (a table row, a chart) that
// does not fit on the rest of a page goes whole onto the next. Lengths are the device's units.
class PdfPages {
public:
    struct Item {
        enum class Kind { Text, Fill, Image };
        Kind kind = Kind::Text;
        QRectF rect;
        QString text;
        QFont font;
        Qt::Alignment alignment = Qt::AlignLeft;
        QColor color;
        QImage image;
    };
    using Page = QList<Item>;

    // `area`: where the blocks go on each page.
    PdfPages(QPaintDevice& device, const QRectF& area);

    // Points (1/72 inch) in the device's units.
    qreal points(qreal value) const;
    qreal width() const { return area_.width(); }
    qreal left() const { return area_.left(); }
    qreal top() const { return y_; }
    // Room left on this page, and on a fresh one.
    qreal room() const { return area_.bottom() - y_; }
    qreal pageRoom() const { return area_.height(); }
    bool atPageTop() const { return y_ <= area_.top(); }

    void newPage();
    // Starts a new page unless `height` fits on this one.
    void keep(qreal height);
    void advance(qreal height) { y_ += height; }

    // The height of a text wrapped into `width` (at word boundaries, or anywhere in a word too
    // long for a line), and the width it takes on one line.
    qreal textHeight(const QString& text, const QFont& font, qreal width) const;
    qreal textWidth(const QString& text, const QFont& font) const;

    // Places at the current line, `x` from the left of the area; nothing advances.
    void text(qreal x, qreal width, const QString& text, const QFont& font,
              Qt::Alignment alignment = Qt::AlignLeft);
    void rule(qreal x, qreal width, qreal thickness, const QColor& color);
    void fill(const QRectF& rect, const QColor& color);
    void image(const QRectF& rect, const QImage& image);

    const QList<Page>& pages() const { return pages_; }

    // Paints one laid-out page.
    static void paint(QPainter& painter, const Page& page);
    // Paints a wrapped text into `rect`, as textHeight measured it.
    static void paintText(QPainter& painter, const QRectF& rect, const QString& text,
                          const QFont& font, Qt::Alignment alignment);

private:
    Item& place(Item::Kind kind, const QRectF& rect);

    QPaintDevice& device_;
    QRectF area_;
    qreal y_ = 0;
    QList<Page> pages_;
};

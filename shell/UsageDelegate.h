#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

// Draws a running usage as a blue-bordered box: the computer icon, then customer, package and
// usage time on the left and computer number, start time and charge so far on the right, in bold
// navy text; the usage time of a usage running too long in red.
class UsageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where an entry's parts go within option.rect, and the texts as they fit there. The right
    // column keeps its full texts while it can; a long customer name or package is cut short
    // with "…" first.
    struct Layout {
        QRect border;  // the outer edge of the 2-pixel border
        QRect content; // inside border and padding
        QRect icon;    // empty without an icon
        QFont font;
        int rowHeight = 0;
        QRect leftColumn, rightColumn; // all rows of each column
        QString customer, package, usageTime, computer, start, charge;
        bool marked = false;
    };
    static Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // As wide as the entry needs with its left column cut short, so that a long name never
    // widens the list; the view gives each entry the list's full width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

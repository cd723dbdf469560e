#include "shell/UsageDelegate.h"

#include "shell/UsageListModel.h"

#include <QPainter>
#include <QPixmap>

namespace {
// An entry's box: outer margin (sides, then top and bottom), border, padding; then the space
// before each of the two text columns of the grid.
constexpr int kMarginX = 0;
constexpr int kMarginY = 2;
constexpr int kBorder = 2;
constexpr int kPadding = 5;
constexpr int kLeftColumnMargin = 20;
constexpr int kRightColumnMargin = 200;
const QColor kBorderColor(30, 144, 255); // DodgerBlue
const QColor kTextColor(0, 0, 128);      // Navy
const QColor kSelectedFill(204, 232, 255);

struct Entry {
    QPixmap icon;
    QString customer, package, computer, start;
    QFont font;
    QSize iconSize;
    int lineHeight = 0;
    int leftColumnWidth = 0;  // margin + widest text
    int rightColumnWidth = 0; // margin + widest text
    int contentHeight = 0;

    Entry(const QStyleOptionViewItem& option, const QModelIndex& index) : font(option.font) {
        icon = index.data(Qt::DecorationRole).value<QPixmap>();
        customer = index.data(UsageListModel::CustomerTextRole).toString();
        package = index.data(UsageListModel::PackageTextRole).toString();
        computer = index.data(UsageListModel::ComputerTextRole).toString();
        start = index.data(UsageListModel::StartTextRole).toString();
        font.setBold(true);
        const QFontMetrics metrics(font);
        if (!icon.isNull())
            iconSize = icon.deviceIndependentSize().toSize();
        lineHeight = metrics.height();
        leftColumnWidth = kLeftColumnMargin + qMax(metrics.horizontalAdvance(customer),
                                                   metrics.horizontalAdvance(package));
        rightColumnWidth = kRightColumnMargin + qMax(metrics.horizontalAdvance(computer),
                                                     metrics.horizontalAdvance(start));
        contentHeight = qMax(2 * lineHeight, iconSize.height());
    }

    int inset() const { return kBorder + kPadding; }
    QSize size() const {
        return {2 * (kMarginX + inset()) + iconSize.width() + leftColumnWidth + rightColumnWidth,
                2 * (kMarginY + inset()) + contentHeight};
    }
};
} // namespace

QSize UsageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return Entry(option, index).size();
}

void UsageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const Entry entry(option, index);
    painter->save();

    const QRect box = option.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    painter->fillRect(box, kBorderColor);
    const QRect inside = box.adjusted(kBorder, kBorder, -kBorder, -kBorder);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(inside, kSelectedFill);
    else
        painter->fillRect(inside, option.palette.brush(QPalette::Base));

    const QRect content = inside.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    painter->setClipRect(inside);
    int x = content.left();
    if (!entry.icon.isNull()) {
        const int y = content.top() + (content.height() - entry.iconSize.height()) / 2;
        painter->drawPixmap(QRect(QPoint(x, y), entry.iconSize), entry.icon);
        x += entry.iconSize.width();
    }

    // Two rows sharing the content height; each text at the top of its row, drawn as plain text.
    painter->setFont(entry.font);
    painter->setPen(kTextColor);
    const int rowHeight = content.height() / 2;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const int leftX = x + kLeftColumnMargin;
    const int rightX = x + entry.leftColumnWidth + kRightColumnMargin;
    const int leftWidth = entry.leftColumnWidth - kLeftColumnMargin;
    const int rightWidth = entry.rightColumnWidth - kRightColumnMargin;
    for (int row = 0; row < 2; ++row) {
        const int top = content.top() + row * rowHeight;
        painter->drawText(QRect(leftX, top, leftWidth, rowHeight), flags,
                          row == 0 ? entry.customer : entry.package);
        painter->drawText(QRect(rightX, top, rightWidth, rowHeight), flags,
                          row == 0 ? entry.computer : entry.start);
    }
    painter->restore();
}

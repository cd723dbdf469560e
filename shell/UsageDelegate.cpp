#include "shell/UsageDelegate.h"

#include "shell/UsageListModel.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {
// An entry's box: outer margin (sides, then top and bottom), border, padding; then the space
// before each of the two text columns of the grid.
constexpr int kMarginX = 0;
constexpr int kMarginY = 2;
constexpr int kBorder = 2;
constexpr int kPadding = 5;
constexpr int kLeftColumnMargin = 20;
constexpr int kRightColumnMargin = 200;
// Where room runs short the space between the columns shrinks to this before any text is cut.
constexpr int kNarrowestGap = 24;
// A cut-short left column still shows "Customer Name : " and a few letters of the name.
const QString kShortestLeftText = QStringLiteral("Customer Name : MMMM");
const QColor kBorderColor(30, 144, 255); // DodgerBlue
const QColor kTextColor(0, 0, 128);      // Navy
const QColor kSelectedFill(204, 232, 255);
const QColor kMarkedColor(200, 0, 0);
constexpr int kRows = 3;

constexpr int kInset = kBorder + kPadding;

struct Texts {
    QPixmap icon;
    QString customer, package, usageTime, computer, start, charge;
    bool marked = false;
    QFont font;
    QSize iconSize;
    int lineHeight = 0;
    int leftText = 0;  // the wider of the two left texts
    int rightText = 0; // the wider of the two right texts
    int shortestLeft = 0;

    Texts(const QStyleOptionViewItem& option, const QModelIndex& index) : font(option.font) {
        icon = index.data(Qt::DecorationRole).value<QPixmap>();
        customer = index.data(UsageListModel::CustomerTextRole).toString();
        package = index.data(UsageListModel::PackageTextRole).toString();
        computer = index.data(UsageListModel::ComputerTextRole).toString();
        start = index.data(UsageListModel::StartTextRole).toString();
        usageTime = index.data(UsageListModel::UsageTimeTextRole).toString();
        charge = index.data(UsageListModel::ChargeTextRole).toString();
        marked = index.data(UsageListModel::MarkedRole).toBool();
        font.setBold(true);
        const QFontMetrics metrics(font);
        if (!icon.isNull())
            iconSize = icon.deviceIndependentSize().toSize();
        lineHeight = metrics.height();
        leftText =
            std::max({metrics.horizontalAdvance(customer), metrics.horizontalAdvance(package),
                      metrics.horizontalAdvance(usageTime)});
        rightText = std::max({metrics.horizontalAdvance(computer), metrics.horizontalAdvance(start),
                              metrics.horizontalAdvance(charge)});
        shortestLeft = qMin(leftText, metrics.horizontalAdvance(kShortestLeftText));
    }

    int contentHeight() const { return qMax(kRows * lineHeight, iconSize.height()); }
};
} // namespace

UsageDelegate::Layout UsageDelegate::layout(const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
    const Texts texts(option, index);
    Layout entry;
    entry.font = texts.font;
    entry.border = option.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    entry.content = entry.border.adjusted(kInset, kInset, -kInset, -kInset);
    int x = entry.content.left();
    if (!texts.icon.isNull()) {
        const int y = entry.content.top() + (entry.content.height() - texts.iconSize.height()) / 2;
        entry.icon = QRect(QPoint(x, y), texts.iconSize);
        x += texts.iconSize.width();
    }

    // As laid out by the grid while everything fits; else the gap gives way first, then the
    // left texts, and the right ones only when even the shortest left column leaves no room.
    const int room = entry.content.right() + 1 - x - kLeftColumnMargin;
    int gap = kRightColumnMargin;
    const int spare = room - texts.leftText - gap - texts.rightText;
    if (spare < 0)
        gap = qMax(kNarrowestGap, gap + spare);
    const int leftWidth =
        qMax(texts.shortestLeft, qMin(texts.leftText, room - gap - texts.rightText));
    const int rightWidth = qBound(0, room - leftWidth - gap, texts.rightText);

    entry.rowHeight = entry.content.height() / kRows;
    const int top = entry.content.top();
    entry.leftColumn = QRect(x + kLeftColumnMargin, top, leftWidth, kRows * entry.rowHeight);
    entry.rightColumn =
        QRect(entry.leftColumn.right() + 1 + gap, top, rightWidth, kRows * entry.rowHeight);

    const QFontMetrics metrics(texts.font);
    // A text that fits by its own measure stays whole: elidedText measures a little differently
    // on some screens and would cut a text the column was sized for.
    const auto fit = [&metrics](const QString& text, int width) {
        if (metrics.horizontalAdvance(text) <= width)
            return text;
        return metrics.elidedText(text, Qt::ElideRight, width);
    };
    entry.customer = fit(texts.customer, leftWidth);
    entry.package = fit(texts.package, leftWidth);
    entry.computer = fit(texts.computer, rightWidth);
    entry.start = fit(texts.start, rightWidth);
    entry.usageTime = fit(texts.usageTime, leftWidth);
    entry.charge = fit(texts.charge, rightWidth);
    entry.marked = texts.marked;
    return entry;
}

QSize UsageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Texts texts(option, index);
    return {2 * (kMarginX + kInset) + texts.iconSize.width() + kLeftColumnMargin +
                texts.shortestLeft + kNarrowestGap + texts.rightText,
            2 * (kMarginY + kInset) + texts.contentHeight()};
}

void UsageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const Layout entry = layout(option, index);
    painter->save();

    painter->fillRect(entry.border, kBorderColor);
    const QRect inside = entry.border.adjusted(kBorder, kBorder, -kBorder, -kBorder);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(inside, kSelectedFill);
    else
        painter->fillRect(inside, option.palette.brush(QPalette::Base));

    painter->setClipRect(inside);
    if (!entry.icon.isEmpty())
        painter->drawPixmap(entry.icon, index.data(Qt::DecorationRole).value<QPixmap>());

    // Rows sharing the content height; each text at the top of its row, drawn as plain text.
    painter->setFont(entry.font);
    painter->setPen(kTextColor);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const auto row = [&entry](const QRect& column, int n) {
        return QRect(column.left(), column.top() + n * entry.rowHeight, column.width(),
                     entry.rowHeight);
    };
    painter->drawText(row(entry.leftColumn, 0), flags, entry.customer);
    painter->drawText(row(entry.leftColumn, 1), flags, entry.package);
    painter->drawText(row(entry.rightColumn, 0), flags, entry.computer);
    painter->drawText(row(entry.rightColumn, 1), flags, entry.start);
    painter->drawText(row(entry.rightColumn, 2), flags, entry.charge);
    if (entry.marked)
        painter->setPen(kMarkedColor);
    painter->drawText(row(entry.leftColumn, 2), flags, entry.usageTime);
    painter->restore();
}

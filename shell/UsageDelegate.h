#pragma once

#include <QStyledItemDelegate>

// Draws a running usage as a blue-bordered box: the computer icon, then customer above package
// on the left and computer number above start time on the right, in bold navy text.
class UsageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/*
 * Adapts the table view to the bill list. A delegate strikes through and greys each row the model
 * flags with DeletedRole. Home and End jump to the first or last row in the current column, rather
 * than to the first or last cell of the row.
 */
#include "records/BillTableView.h"

#include "records/BillListModel.h"

#include <QStyledItemDelegate>

namespace {
class DeletedBillDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows without the deleted flag keep the style the base delegate set up, so only deleted
        // bills change look.
        if (!index.data(BillListModel::DeletedRole).toBool())
            return;
        option->font.setStrikeOut(true);
        option->palette.setColor(QPalette::Text,
                                 option->palette.color(QPalette::Disabled, QPalette::Text));
    }
};
} // namespace

BillTableView::BillTableView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new DeletedBillDelegate(this));
}

// Any other cursor move, or a view with no model, keeps the table's own behaviour. An empty list
// returns an invalid index, so there is no row to move to.
QModelIndex BillTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if ((cursorAction != MoveHome && cursorAction != MoveEnd) || !model())
        return QTableView::moveCursor(cursorAction, modifiers);
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return {};
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    return model()->index(cursorAction == MoveHome ? 0 : rows - 1, column, rootIndex());
}

#include "records/BillTableView.h"

QModelIndex BillTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if ((cursorAction != MoveHome && cursorAction != MoveEnd) || !model())
        return QTableView::moveCursor(cursorAction, modifiers);
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return {};
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    return model()->index(cursorAction == MoveHome ? 0 : rows - 1, column, rootIndex());
}

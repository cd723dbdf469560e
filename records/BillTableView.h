#pragma once

#include <QTableView>

// The log's list moves by whole bills: Home and End go to the first and the last bill (as with
// Ctrl), keeping the column, so the view never slides sideways away from the bill number.
class BillTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

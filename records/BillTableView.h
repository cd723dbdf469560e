#pragma once

#include <QTableView>

// The log's list moves by whole bills: Home and End go to the first and the last bill (as with
// Ctrl), keeping the column, so the view never slides sideways away from the bill number.
// A deleted bill, listed for the administrator only, is struck through and greyed.
class BillTableView : public QTableView {
    Q_OBJECT
public:
    explicit BillTableView(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

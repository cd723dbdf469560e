#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmBillHistory;
}
class Database;

// What was done to one bill, oldest first: read once when the window opens.
class frmBillHistory : public QWidget {
    Q_OBJECT
public:
    // A window of its own that closes with `owner`.
    frmBillHistory(Database& db, qint64 billNo, QWidget* owner);
    ~frmBillHistory() override;

private:
    std::unique_ptr<Ui::frmBillHistory> ui;
};

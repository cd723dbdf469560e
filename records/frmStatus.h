#pragma once

#include "store/ShopSettings.h"

#include <QWidget>
#include <memory>

namespace Ui {
class frmStatus;
}
class Database;

// Today's running totals, read once when the window opens.
class frmStatus : public QWidget {
    Q_OBJECT
public:
    frmStatus(Database& db, const ShopSettings& settings);
    ~frmStatus() override;

private:
    std::unique_ptr<Ui::frmStatus> ui;
};

#pragma once

#include "store/ShopSettings.h"

#include <QDialog>

class ClosedShiftsModel;
class Database;
class QPushButton;
class QTableView;

// The closed shifts, newest Z first; each opens its Z report.
class frmShifts : public QDialog {
    Q_OBJECT
public:
    // nullptr after telling `parent` why the shifts could not be read.
    static frmShifts* make(QWidget* parent, Database& db, const ShopSettings& settings);

private slots:
    void cmdOpen_Click();

private:
    frmShifts(Database& db, ShopSettings settings, ClosedShiftsModel* model);

    Database& db_;
    const ShopSettings settings_;
    ClosedShiftsModel* model_;
    QTableView* lisShifts;
    QPushButton* cmdOpen;
    QPushButton* cmdClose;
};

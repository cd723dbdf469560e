#pragma once

#include "records/ShiftReport.h"
#include "store/ShopSettings.h"

#include <QDialog>
#include <vector>

class Database;
class QPushButton;
class QTableWidget;

// One shift's report on screen: the X report while it is open, its Z report once closed. Reading
// or printing it stores nothing.
class frmShiftReport : public QDialog {
    Q_OBJECT
public:
    // nullptr after telling `parent` why the shift could not be read.
    static frmShiftReport* make(QWidget* parent, Database& db, const ShopSettings& settings,
                                qint64 shiftNo);
    // Prints the shift's report on the receipt printer as it stands now, telling `parent` when
    // it cannot.
    static void print(QWidget* parent, Database& db, const ShopSettings& settings, qint64 shiftNo);

private slots:
    void cmdPrint_Click();

private:
    frmShiftReport(ShopSettings settings, std::vector<ShiftReportLine> lines);
    static void print(QWidget* parent, const std::vector<ShiftReportLine>& lines,
                      const ShopSettings& settings);

    const ShopSettings settings_;
    const std::vector<ShiftReportLine> lines_;
    QTableWidget* lisReport;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;
};

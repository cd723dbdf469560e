#pragma once

#include "reports/RangeReport.h"
#include "reports/ReportPeriod.h"
#include "store/ShopSettings.h"

#include <QDate>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <memory>

class Database;
class QChart;
class QChartView;
class ExportJob;
class RangeReportReader;
class ReportTableModel;
namespace Ui {
class frmReports;
}

// The owner's reports: the totals and breakdowns of a day, week, month, year or any range, as
// tables and charts, exported as CSV or PDF. Figures are read and files written off the window
// thread; the window shows the newest answer.
class frmReports : public QWidget {
    Q_OBJECT
public:
    frmReports(Database& db, const ShopSettings& settings, const QDate& today);
    ~frmReports() override;

    // The range the window shows (or is reading).
    reportperiod::Range range() const { return range_; }
    // Whether the figures shown are those of range().
    bool isCurrent() const {
        return shown_ && shown_->from == range_.from && shown_->to == range_.to;
    }

signals:
    // A report arrived and is shown; for tests and the status line.
    void reportShown();

private:
    void periodChanged();
    void refresh();
    void showReport(const RangeReport& report);
    void showFailure(const QString& message);
    void drawChart(int tab);
    void exportBills();
    void exportTable(int breakdown);
    void exportPdf();
    // The file the owner names for an export, or empty when they cancel.
    QString chooseFile(const QString& what, const QString& suggestedName, const QString& suffix);
    void startExport(std::unique_ptr<ExportJob> job);
    void exportEnded(int outcome, const QString& message);
    void updateButtons();
    QString rangeInNames() const;

    std::unique_ptr<Ui::frmReports> ui;
    Database& db_;
    ShopSettings settings_;
    QDate today_;
    RangeReportReader* reader_ = nullptr;
    QTimer refreshSoon_;
    reportperiod::Range range_;
    std::optional<RangeReport> shown_;
    QList<ReportTableModel*> tables_;
    QList<QChartView*> charts_;
    QList<bool> chartsDrawn_;
    std::unique_ptr<ExportJob> export_;
};

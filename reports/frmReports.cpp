#include "reports/frmReports.h"
#include "ui_frmReports.h"

#include "billing/Amounts.h"
#include "reports/RangeReportReader.h"
#include "reports/ReportCharts.h"
#include "reports/ReportTable.h"
#include "reports/ReportTableModel.h"
#include "shell/WindowKeys.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QSortFilterProxyModel>

namespace {
// Typing a date changes it once per digit; the figures follow when the typing pauses.
constexpr int kRefreshDelayMs = 250;
} // namespace

frmReports::frmReports(Database& db, const ShopSettings& settings, const QDate& today)
    : QWidget(nullptr), ui(new Ui::frmReports), db_(db), settings_(settings), today_(today) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowKeys::install(this);
    ui->cmdCancelExport->hide();
    ui->prgExport->hide();

    const QList<QTableView*> views = {ui->tblDays, ui->tblCashiers, ui->tblComputers,
                                      ui->tblPackages, ui->tblHours};
    for (QTableView* view : views) {
        auto* model = new ReportTableModel(this);
        auto* sorted = new QSortFilterProxyModel(this);
        sorted->setSourceModel(model);
        sorted->setSortRole(Qt::UserRole);
        view->setModel(sorted);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tables_.append(model);
    }
    charts_ = {ui->chtDays, ui->chtCashiers, ui->chtComputers, ui->chtPackages, ui->chtHours};
    for (QChartView* chart : charts_)
        chart->setRenderHint(QPainter::Antialiasing);
    for (QSplitter* splitter :
         {ui->splDays, ui->splCashiers, ui->splComputers, ui->splPackages, ui->splHours})
        splitter->setSizes({3, 2});

    ui->dtpFrom->setDate(today_);
    ui->dtpTo->setDate(today_);
    ui->cboPeriod->setCurrentIndex(int(reportperiod::Kind::ThisMonth));

    reader_ = new RangeReportReader(db_, this);
    connect(reader_, &RangeReportReader::ready, this, &frmReports::showReport);
    connect(reader_, &RangeReportReader::failed, this, &frmReports::showFailure);
    refreshSoon_.setSingleShot(true);
    refreshSoon_.setInterval(kRefreshDelayMs);
    connect(&refreshSoon_, &QTimer::timeout, this, &frmReports::refresh);
    connect(ui->cboPeriod, &QComboBox::currentIndexChanged, this, &frmReports::periodChanged);
    connect(ui->dtpFrom, &QDateEdit::dateChanged, &refreshSoon_, qOverload<>(&QTimer::start));
    connect(ui->dtpTo, &QDateEdit::dateChanged, &refreshSoon_, qOverload<>(&QTimer::start));
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    periodChanged();
}

frmReports::~frmReports() = default;

void frmReports::periodChanged() {
    const auto kind = reportperiod::Kind(ui->cboPeriod->currentIndex());
    const bool picksDay = kind == reportperiod::Kind::Day || kind == reportperiod::Kind::Year ||
                          kind == reportperiod::Kind::Custom;
    ui->dtpFrom->setVisible(picksDay);
    ui->dtpFrom->setDisplayFormat(kind == reportperiod::Kind::Year ? QStringLiteral("yyyy")
                                                                   : QStringLiteral("d MMM yyyy"));
    ui->lblTo->setVisible(kind == reportperiod::Kind::Custom);
    ui->dtpTo->setVisible(kind == reportperiod::Kind::Custom);
    refresh();
}

void frmReports::refresh() {
    refreshSoon_.stop();
    range_ = reportperiod::rangeOf(reportperiod::Kind(ui->cboPeriod->currentIndex()), today_,
                                   ui->dtpFrom->date(), ui->dtpTo->date());
    ui->lblRange->setText(reportperiod::describe(range_));
    if (isCurrent())
        return;
    ui->lblStatus->setStyleSheet({});
    ui->lblStatus->setText(QStringLiteral("Reading the figures…"));
    reader_->request(range_.from, range_.to);
}

void frmReports::showReport(const RangeReport& report) {
    shown_ = report;
    const QString unit =
        settings_.currencyUnit.isEmpty() ? QString() : settings_.currencyUnit + QLatin1Char(' ');
    const QList<reporttables::Figure> figures = reporttables::figures(report.totals);
    const QList<std::pair<QLabel*, QLabel*>> labels = {
        {ui->lblCaptionCustomers, ui->lblCustomers},
        {ui->lblCaptionPackageNetCharge, ui->lblPackageNetCharge},
        {ui->lblCaptionPackageDiscount, ui->lblPackageDiscount},
        {ui->lblCaptionPackageTotal, ui->lblPackageTotal},
        {ui->lblCaptionOtherPurchases, ui->lblOtherPurchases},
        {ui->lblCaptionNetTotal, ui->lblNetTotal},
        {ui->lblCaptionDiscount, ui->lblDiscount},
        {ui->lblCaptionSubTotal, ui->lblSubTotal}};
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const reporttables::Figure& figure = figures.at(i);
        labels[i].first->setText(figure.caption + QLatin1Char(':'));
        labels[i].second->setText((figure.money ? unit : QString()) + figure.value.text);
    }

    const QList<reporttables::Breakdown> shown = {
        reporttables::Breakdown::Days, reporttables::Breakdown::Cashiers,
        reporttables::Breakdown::Computers, reporttables::Breakdown::Packages,
        reporttables::Breakdown::Hours};
    for (qsizetype i = 0; i < tables_.size(); ++i)
        tables_[i]->setTable(reporttables::table(report, shown.at(i)));
    const QList<QChart*> charts = {
        reportcharts::income(report), reportcharts::cashierIncome(report),
        reportcharts::computerIncome(report), reportcharts::packageShare(report),
        reportcharts::usageByHour(report)};
    for (qsizetype i = 0; i < charts_.size(); ++i) {
        // The view gives up its old chart without deleting it.
        std::unique_ptr<QChart> old(charts_[i]->chart());
        charts_[i]->setChart(charts[i]);
    }

    ui->lblStatus->setText(report.totals.Customers == 0 && report.cashiers.isEmpty()
                               ? QStringLiteral("No bills in this range.")
                               : QString());
    emit reportShown();
}

void frmReports::showFailure(const QString& message) {
    ui->lblStatus->setStyleSheet(QStringLiteral("color: #c00000;"));
    ui->lblStatus->setText(QStringLiteral("The figures could not be read: %1").arg(message));
}

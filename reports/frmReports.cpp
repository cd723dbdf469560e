/*
 * Runs the owner's report window. A period choice and two date pickers define range_, a
 * RangeReportReader reads that range's figures, and the answer fills eight figure labels, five
 * sortable tables and one chart per tab, each chart drawn only when its tab is open. A period
 * change, or a pause in date typing, recomputes range_ and requests a report unless the one shown
 * already covers it. isCurrent compares the shown report's range with range_, and the export
 * buttons stay enabled only while the two match. Exports run one at a time as the ExportJob held
 * in export_; when it finishes, the buttons come back and the outcome is reported.
 */
#include "reports/frmReports.h"
#include "ui_frmReports.h"

#include "billing/Amounts.h"
#include "reports/ExportJob.h"
#include "reports/RangeReportReader.h"
#include "reports/ReportCharts.h"
#include "reports/ReportTable.h"
#include "reports/ReportTableModel.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Database.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

namespace {
// Typing a date changes it once per digit; the figures follow when the typing pauses.
constexpr int kRefreshDelayMs = 250;
constexpr int kRowsMeasured = 40;
// Charts go into the PDF laid out as on a screen, with twice the pixels for print.
constexpr QSize kPdfChartSize(800, 500);
constexpr qreal kPdfChartPixelRatio = 2;
} // namespace

// today is fixed here; every period, This Week and This Month included, is worked out from it
// rather than from the clock at refresh time.
frmReports::frmReports(Database& db, const ShopSettings& settings, const QDate& today)
    : QWidget(nullptr), ui(new Ui::frmReports), db_(db), settings_(settings), today_(today) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowKeys::install(this);
    ui->cmdCancelExport->hide();
    ui->prgExport->hide();

    // This order must match the Days, Cashiers, Computers, Packages, Hours order that showReport
    // uses to fill tables_.
    const QList<QTableView*> views = {ui->tblDays, ui->tblCashiers, ui->tblComputers,
                                      ui->tblPackages, ui->tblHours};
    for (QTableView* view : views) {
        auto* model = new ReportTableModel(this);
        auto* sorted = new QSortFilterProxyModel(this);
        sorted->setSourceModel(model);
        // Sorting uses Qt::UserRole, where ReportTableModel puts numbers as doubles, so amounts
        // sort by value.
        sorted->setSortRole(Qt::UserRole);
        view->setModel(sorted);
        view->verticalHeader()->hide();
        // Row height is set once from the font, 6 pixels taller than a line of text, instead of
        // being measured per row.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // A year has 365 rows; their widths are judged by the first ones, not measured each.
        view->horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
        tables_.append(model);
    }
    // Entry i here is tab i of tabBreakdowns and maker i in drawChart's kMakers.
    charts_ = {ui->chtDays, ui->chtCashiers, ui->chtComputers, ui->chtPackages, ui->chtHours};
    for (QChartView* chart : charts_)
        chart->setRenderHint(QPainter::Antialiasing);
    // Splits each tab 3 to 2 between its two panes; QSplitter scales these numbers to the space it
    // actually has.
    for (QSplitter* splitter :
         {ui->splDays, ui->splCashiers, ui->splComputers, ui->splPackages, ui->splHours})
        splitter->setSizes({3, 2});

    ui->dtpFrom->setDate(today_);
    ui->dtpTo->setDate(today_);
    // The combo index is cast straight to reportperiod::Kind, so the items must follow the enum's
    // order. The window opens on This Month.
    ui->cboPeriod->setCurrentIndex(int(reportperiod::Kind::ThisMonth));

    reader_ = new RangeReportReader(db_, this);
    connect(reader_, &RangeReportReader::ready, this, &frmReports::showReport);
    connect(reader_, &RangeReportReader::failed, this, &frmReports::showFailure);
    // Each date edit restarts this single-shot timer, so refresh runs once, 250 ms after the last
    // change.
    refreshSoon_.setSingleShot(true);
    refreshSoon_.setInterval(kRefreshDelayMs);
    connect(&refreshSoon_, &QTimer::timeout, this, &frmReports::refresh);
    connect(ui->cboPeriod, &QComboBox::currentIndexChanged, this, &frmReports::periodChanged);
    connect(ui->dtpFrom, &QDateEdit::dateChanged, &refreshSoon_, qOverload<>(&QTimer::start));
    connect(ui->dtpTo, &QDateEdit::dateChanged, &refreshSoon_, qOverload<>(&QTimer::start));
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Switching tabs draws that tab's chart, unless it is already drawn for the report shown.
    connect(ui->tabBreakdowns, &QTabWidget::currentChanged, this, &frmReports::drawChart);

    connect(ui->cmdExportBills, &QPushButton::clicked, this, &frmReports::exportBills);
    connect(ui->cmdExportPdf, &QPushButton::clicked, this, &frmReports::exportPdf);
    auto* tables = new QMenu(ui->cmdExportTable);
    tables->setObjectName(QStringLiteral("mnuExportTable"));
    // Menu titles come from tables built for an empty report, so each title matches the one
    // exportTable puts in its dialog and file name.
    for (const reporttables::Breakdown breakdown : reporttables::breakdowns()) {
        const QString title = reporttables::table(RangeReport{}, breakdown).title;
        tables->addAction(title, this, [this, breakdown] { exportTable(int(breakdown)); });
    }
    ui->cmdExportTable->setMenu(tables);
    connect(ui->cmdCancelExport, &QPushButton::clicked, this, [this] {
        if (export_)
            export_->cancel();
    });
    // Needed because the setDate and setCurrentIndex calls above ran before their signals were
    // connected. It sets the pickers' visibility and requests the first report.
    periodChanged();
}

frmReports::~frmReports() = default;

void frmReports::periodChanged() {
    // Day and Year read dtpFrom, Custom reads both pickers, and the other kinds hide them.
    const auto kind = reportperiod::Kind(ui->cboPeriod->currentIndex());
    const bool picksDay = kind == reportperiod::Kind::Day || kind == reportperiod::Kind::Year ||
                          kind == reportperiod::Kind::Custom;
    ui->dtpFrom->setVisible(picksDay);
    // For Year only the year is shown, although the picker still holds a full date.
    ui->dtpFrom->setDisplayFormat(kind == reportperiod::Kind::Year ? QStringLiteral("yyyy")
                                                                   : QStringLiteral("d MMM yyyy"));
    ui->lblTo->setVisible(kind == reportperiod::Kind::Custom);
    ui->dtpTo->setVisible(kind == reportperiod::Kind::Custom);
    // Refreshes at once, unlike date edits, which wait for the timer.
    refresh();
}

void frmReports::refresh() {
    // Stops any pending timer, so a date edit made just before does not trigger a second read.
    refreshSoon_.stop();
    range_ = reportperiod::rangeOf(reportperiod::Kind(ui->cboPeriod->currentIndex()), today_,
                                   ui->dtpFrom->date(), ui->dtpTo->date());
    ui->lblRange->setText(reportperiod::describe(range_));
    // No read happens when the report shown already covers range_; for example, switching from Day
    // to Custom with both pickers on that same day gives the same range.
    if (isCurrent())
        return;
    ui->lblStatus->setStyleSheet({});
    ui->lblStatus->setText(QStringLiteral("Reading the figures…"));
    // Disables the exports before the request, while the old figures are still on screen for a
    // different range.
    updateButtons();
    reader_->request(range_.from, range_.to);
}

void frmReports::showReport(const RangeReport& report) {
    // Stores the report as delivered, even if range_ has changed since; isCurrent then keeps the
    // exports disabled.
    shown_ = report;
    // Money labels get the unit and a space in front, as in "EUR 12.50"; with no unit set, they
    // show the bare amount.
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
    // figures always returns eight entries, in the same order as these eight label pairs.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const reporttables::Figure& figure = figures.at(i);
        labels[i].first->setText(figure.caption + QLatin1Char(':'));
        labels[i].second->setText((figure.money ? unit : QString()) + figure.value.text);
    }

    const QList<reporttables::Breakdown> shown = {
        reporttables::Breakdown::Days, reporttables::Breakdown::Cashiers,
        reporttables::Breakdown::Computers, reporttables::Breakdown::Packages,
        reporttables::Breakdown::Hours};
    // tables_ was filled in the constructor's view order, and shown follows that order entry for
    // entry.
    for (qsizetype i = 0; i < tables_.size(); ++i)
        tables_[i]->setTable(reporttables::table(report, shown.at(i)));
    // Drawing a chart takes longer than a frame: the tab shown gets its chart now, each other
    // one when it is opened.
    chartsDrawn_.fill(false, charts_.size());
    drawChart(ui->tabBreakdowns->currentIndex());

    // The empty-range message shows only when there are no customers and no cashier rows;
    // otherwise the status line is cleared, which also removes the reading message.
    ui->lblStatus->setText(report.totals.Customers == 0 && report.cashiers.isEmpty()
                               ? QStringLiteral("No bills in this range.")
                               : QString());
    updateButtons();
    emit reportShown();
}

void frmReports::drawChart(int tab) {
    // Does nothing before any report has arrived, for a tab outside the chart list, or when this
    // tab's chart is already drawn for the current report.
    if (!shown_ || tab < 0 || tab >= charts_.size() || chartsDrawn_.at(tab))
        return;
    using Make = QChart* (*)(const RangeReport&);
    static constexpr Make kMakers[] = {reportcharts::income, reportcharts::cashierIncome,
                                       reportcharts::computerIncome, reportcharts::packageShare,
                                       reportcharts::usageByHour};
    // The view gives up its old chart without deleting it.
    std::unique_ptr<QChart> old(charts_[tab]->chart());
    // The view takes the new chart; old deletes the previous one when the method returns.
    charts_[tab]->setChart(kMakers[tab](*shown_));
    chartsDrawn_[tab] = true;
}

void frmReports::showFailure(const QString& message) {
    // The red text stays until a reading refresh or startExport resets the style sheet.
    ui->lblStatus->setStyleSheet(QStringLiteral("color: #c00000;"));
    ui->lblStatus->setText(QStringLiteral("The figures could not be read: %1").arg(message));
}

void frmReports::updateButtons() {
    // An export writes the figures shown, so only once they are those of the range picked.
    const bool ready = isCurrent() && !export_;
    for (QPushButton* button : {ui->cmdExportBills, ui->cmdExportTable, ui->cmdExportPdf})
        button->setEnabled(ready);
}

QString frmReports::rangeInNames() const {
    // Builds the range part of export file names: one ISO date for a single day, otherwise both
    // dates joined by " to ".
    if (range_.from == range_.to)
        return range_.from.toString(Qt::ISODate);
    return range_.from.toString(Qt::ISODate) + QStringLiteral(" to ") +
           range_.to.toString(Qt::ISODate);
}

QString frmReports::chooseFile(const QString& what, const QString& suggestedName,
                               const QString& suffix) {
    // A modal save dialog that opens in the user's Documents folder. The suffix is added when the
    // typed name has none, and the filter is PDF for "pdf" and CSV otherwise.
    QFileDialog dialog(this, QStringLiteral("Export %1").arg(what));
    dialog.setObjectName(QStringLiteral("dlgExportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilter(suffix == QLatin1String("pdf") ? QStringLiteral("PDF files (*.pdf)")
                                                        : QStringLiteral("CSV files (*.csv)"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(suggestedName);
    // Cancelling, or accepting with no file, gives an empty path, which every caller treats as no
    // export.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void frmReports::exportBills() {
    // Returns at once if the figures shown are not those of range_, even though the button is
    // already disabled in that case.
    if (!isCurrent())
        return;
    const QString path =
        chooseFile(QStringLiteral("bills"), QStringLiteral("Bills %1.csv").arg(rangeInNames()),
                   QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    // The bills are read again from the store for range_ through a reader opener, not taken from
    // the report shown.
    startExport(std::make_unique<ExportJob>(
        path, ExportJob::billsCsv(db_.readerOpener(), range_.from, range_.to)));
}

void frmReports::exportTable(int breakdown) {
    if (!isCurrent())
        return;
    const auto which = reporttables::Breakdown(breakdown);
    // The title from an empty report's table serves both the dialog caption, in lower case, and
    // the suggested file name.
    const QString title = reporttables::table(RangeReport{}, which).title;
    const QString path =
        chooseFile(title.toLower(), QStringLiteral("%1 %2.csv").arg(title, rangeInNames()),
                   QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    // Writes the breakdown of the report shown; the isCurrent check above guarantees that shown_
    // holds a value.
    startExport(std::make_unique<ExportJob>(path, ExportJob::breakdownCsv(*shown_, which)));
}

void frmReports::exportPdf() {
    if (!isCurrent())
        return;
    const QString path =
        chooseFile(QStringLiteral("the report"),
                   QStringLiteral("Report %1.pdf").arg(rangeInNames()), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // The chart list starts empty and is filled below in the PDF's order, which differs from the
    // tab order.
    ReportDocument document{settings_.shopName, settings_.currencyUnit, *shown_, {}};
    for (QChart* chart : {reportcharts::income(*shown_), reportcharts::packageShare(*shown_),
                          reportcharts::usageByHour(*shown_), reportcharts::cashierIncome(*shown_),
                          reportcharts::computerIncome(*shown_)}) {
        // Each chart is built fresh for the report shown and rendered at 800×500 with pixel ratio
        // 2, then stored with its title.
        const QString title = chart->title();
        document.charts.append(
            {title, reportcharts::render(chart, kPdfChartSize, kPdfChartPixelRatio)});
    }
    startExport(std::make_unique<ExportJob>(path, ExportJob::reportPdf(document)));
}

void frmReports::startExport(std::unique_ptr<ExportJob> job) {
    export_ = std::move(job);
    // The job's progress is shown on the 0–100 scale set just below.
    connect(export_.get(), &ExportJob::progressed, ui->prgExport, &QProgressBar::setValue);
    connect(export_.get(), &ExportJob::finished, this,
            [this](ExportJob::Outcome outcome, const QString& message) {
                exportEnded(int(outcome), message);
            });
    ui->prgExport->setRange(0, 100);
    ui->prgExport->setValue(0);
    ui->prgExport->show();
    ui->cmdCancelExport->show();
    ui->lblStatus->setStyleSheet({});
    ui->lblStatus->setText(QStringLiteral("Exporting…"));
    // Buttons are disabled before the job starts, because export_ is now set, so no second export
    // can begin while this one runs.
    updateButtons();
    export_->start();
}

void frmReports::exportEnded(int outcome, const QString& message) {
    // Reads the path before the job is released, because export_ is empty afterwards.
    const QString path = QDir::toNativeSeparators(export_->path());
    // The job is done with; it goes once this signal has returned.
    export_.release()->deleteLater();
    ui->prgExport->hide();
    ui->cmdCancelExport->hide();
    updateButtons();
    switch (ExportJob::Outcome(outcome)) {
    case ExportJob::Outcome::Written:
        ui->lblStatus->setText(QStringLiteral("Exported to %1").arg(path));
        break;
    case ExportJob::Outcome::Cancelled:
        ui->lblStatus->setText(QStringLiteral("Export cancelled; nothing was written."));
        break;
    // A failure clears the status line and shows a message box with the path and the reason
    // instead.
    case ExportJob::Outcome::Failed:
        ui->lblStatus->setText(QString());
        MessageBoxes::show(this, MessageBoxes::Icon::Critical,
                           QStringLiteral("The export to %1 failed: %2").arg(path, message));
        break;
    }
}

/*
 * Builds the read-only window for one shift's report and prints shift reports. The static make
 * reads the report lines once and only then calls the private constructor, so a window exists only
 * when its lines were read. One print overload reads fresh lines from the store; the other prints
 * lines already in hand, which is what the window's Print button uses. readLines tells the user
 * about every failure itself, so callers only check for an empty result. The window keeps its own
 * copies of the settings and lines and deletes itself when closed.
 */
#include "shell/frmShiftReport.h"

#include "records/ShiftReportPrinter.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Clock.h"
#include "store/StoreError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The report is worked out for the moment Clock gives now. There are two ways to fail, and the
// user hears of both here: a StoreError shows the error, and an empty result shows that the shift
// is gone.
std::optional<std::vector<ShiftReportLine>>
readLines(QWidget* parent, Database& db, const ShopSettings& settings, qint64 shiftNo) {
    std::optional<std::vector<ShiftReportLine>> lines;
    try {
        lines = shiftreport::linesOf(db, shiftNo, settings, Clock::current().now());
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(parent, QStringLiteral("The shift's report could not be read."),
                                  error);
        return std::nullopt;
    }
    // linesOf returned nothing without throwing, so the shift number was not found. The message is
    // shown and the empty optional is still returned, so the caller stops.
    if (!lines)
        MessageBoxes::show(parent, MessageBoxes::Icon::Exclamation,
                           QStringLiteral("This shift is no longer in the shop's records."));
    return lines;
}
} // namespace

// Returns nullptr when readLines failed; the parent has already been shown why.
frmShiftReport* frmShiftReport::make(QWidget* parent, Database& db, const ShopSettings& settings,
                                     qint64 shiftNo) {
    std::optional<std::vector<ShiftReportLine>> lines = readLines(parent, db, settings, shiftNo);
    if (!lines)
        return nullptr;
    return new frmShiftReport(settings, std::move(*lines));
}

// Reads the lines again at the moment of printing. cmdPrint_Click instead reprints the lines the
// window already shows.
void frmShiftReport::print(QWidget* parent, Database& db, const ShopSettings& settings,
                           qint64 shiftNo) {
    if (const auto lines = readLines(parent, db, settings, shiftNo))
        print(parent, *lines, settings);
}

void frmShiftReport::print(QWidget* parent, const std::vector<ShiftReportLine>& lines,
                           const ShopSettings& settings) {
    QString error;
    // printShiftReport fills error when it fails, and that text is shown as the warning.
    if (!printShiftReport(lines, settings, &error))
        MessageBoxes::show(parent, MessageBoxes::Icon::Exclamation, error);
}

// With no parent the dialog is a top-level window. The table has one row per report line and two
// columns, label then value.
frmShiftReport::frmShiftReport(ShopSettings settings, std::vector<ShiftReportLine> lines)
    : QDialog(nullptr), settings_(std::move(settings)), lines_(std::move(lines)),
      lisReport(new QTableWidget(int(lines_.size()), 2, this)),
      cmdPrint(new QPushButton(QStringLiteral("&Print"), this)),
      cmdClose(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("frmShiftReport"));
    // Closing the dialog deletes it. frmShifts relies on the destroyed signal this sends to enable
    // its list again.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    lisReport->setObjectName(QStringLiteral("lisReport"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    lisReport->horizontalHeader()->hide();
    lisReport->verticalHeader()->hide();
    lisReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lisReport->setSelectionMode(QAbstractItemView::NoSelection);
    lisReport->setShowGrid(false);
    lisReport->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lisReport->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    QString title;
    for (std::size_t at = 0; at < lines_.size(); ++at) {
        const ShiftReportLine& line = lines_[at];
        const int row = int(at);
        // A rule line shows 20 box-drawing horizontal characters in place of its label.
        auto* label = new QTableWidgetItem(line.rule ? QString(20, QChar(0x2500)) : line.label);
        auto* value = new QTableWidgetItem(line.value);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Centred lines are always bold, whether or not they are marked bold.
        if (line.bold || line.centred) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            value->setFont(bold);
        }
        lisReport->setItem(row, 0, label);
        lisReport->setItem(row, 1, value);
        // Centred lines, rules and lines without a value span both columns. For example, a rule
        // line with an empty value spans both columns and is left-aligned, while a centred heading
        // is centred across the window.
        if (line.centred || line.rule || line.value.isEmpty()) {
            lisReport->setSpan(row, 0, 1, 2);
            label->setTextAlignment(line.centred ? Qt::AlignCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
        }
        // The last centred line names the report: X so far, or Z and its number.
        if (line.centred)
            title = line.label;
    }
    // The title stays empty if the report has no centred line.
    setWindowTitle(title);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lisReport);
    layout->addLayout(buttons);
    resize(460, 600);

    connect(cmdPrint, &QPushButton::clicked, this, &frmShiftReport::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::install(this, cmdClose);
    cmdPrint->setFocus();
}

// What is on screen is what prints: an X report printed later still says when it was read.
void frmShiftReport::cmdPrint_Click() {
    print(this, lines_, settings_);
}

/*
 * Shows what was done to one bill, in a table read once when the window is built. The headers and
 * rows come from billhistory. If the read fails, the failure is reported and the table keeps its
 * headers with no rows.
 */
#include "records/frmBillHistory.h"
#include "ui_frmBillHistory.h"

#include "records/BillHistory.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/StoreError.h"

#include <QHeaderView>

frmBillHistory::frmBillHistory(Database& db, qint64 billNo, QWidget* owner)
    : QWidget(owner, Qt::Window), ui(new Ui::frmBillHistory) {
    ui->setupUi(this);
    // The window deletes itself when closed, so each press of History builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The bill number is appended to the title from the designed form.
    setWindowTitle(windowTitle() + QString::number(billNo));
    WindowKeys::install(this, ui->cmdClose);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);

    const QStringList& headers = billhistory::headers();
    ui->lisHistory->setColumnCount(int(headers.size()));
    ui->lisHistory->setHorizontalHeaderLabels(headers);
    ui->lisHistory->verticalHeader()->hide();
    std::vector<QStringList> lines;
    try {
        lines = billhistory::lines(db, billNo);
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The bill's history could not be read."),
                                  error);
    }
    ui->lisHistory->setRowCount(int(lines.size()));
    // Each row shows only as many of its texts as there are headers.
    for (int row = 0; row < int(lines.size()); ++row) {
        for (int column = 0; column < int(headers.size()); ++column)
            ui->lisHistory->setItem(row, column, new QTableWidgetItem(lines[row].at(column)));
    }
    ui->lisHistory->resizeColumnsToContents();
    // The starting size is set in pixels, unlike the other windows here, which are sized from
    // twips.
    resize(720, 320);
}

frmBillHistory::~frmBillHistory() = default;

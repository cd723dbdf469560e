/*
 * Lists the closed shifts from a ClosedShiftsModel and opens the chosen shift's Z report. make
 * fills the model before any window is built, so a failed first read gives no window at all. The
 * constructor then reparents the model to the dialog, so the model is freed with the dialog. Read
 * failures the model signals later show as messages while the window stays open. Opening a report
 * disables this window until the report window is destroyed.
 */
#include "shell/frmShifts.h"

#include "shell/ClosedShiftsModel.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "shell/frmShiftReport.h"
#include "store/StoreError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

frmShifts* frmShifts::make(QWidget* parent, Database& db, const ShopSettings& settings) {
    // The model starts with no parent, so on a failed reload it must be deleted here by hand.
    auto* model = new ClosedShiftsModel(db);
    try {
        model->reload();
    } catch (const StoreError& error) {
        delete model;
        MessageBoxes::showFailure(parent, QStringLiteral("The closed shifts could not be read."),
                                  error);
        return nullptr;
    }
    return new frmShifts(db, settings, model);
}

frmShifts::frmShifts(Database& db, ShopSettings settings, ClosedShiftsModel* model)
    : QDialog(nullptr), db_(db), settings_(std::move(settings)), model_(model),
      lisShifts(new QTableView(this)), cmdOpen(new QPushButton(QStringLiteral("&Z Report"), this)),
      cmdClose(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("frmShifts"));
    setWindowTitle(QStringLiteral("Shifts"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // From here the dialog owns the model.
    model_->setParent(this);
    lisShifts->setObjectName(QStringLiteral("lisShifts"));
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    lisShifts->setModel(model_);
    lisShifts->setSelectionBehavior(QAbstractItemView::SelectRows);
    lisShifts->setSelectionMode(QAbstractItemView::SingleSelection);
    lisShifts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lisShifts->verticalHeader()->hide();
    lisShifts->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With at least one shift, the first row starts selected. An empty list leaves nothing chosen,
    // and opening then does nothing.
    if (model_->rowCount() > 0)
        lisShifts->selectRow(0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lisShifts);
    layout->addLayout(buttons);
    resize(900, 420);

    // Failures the model reports after the first reload only show a message; the list keeps what
    // it has.
    connect(model_, &ClosedShiftsModel::failed, this, [this](const QString& reason) {
        MessageBoxes::showFailure(this, QStringLiteral("More shifts could not be read."), reason);
    });
    // A double-click and the button both run the same open step.
    connect(lisShifts, &QTableView::doubleClicked, this, &frmShifts::cmdOpen_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmShifts::cmdOpen_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::install(this, cmdClose).enter(cmdOpen, {lisShifts});
    lisShifts->setFocus();
}

void frmShifts::cmdOpen_Click() {
    // A null shift for the current row ends the click quietly. This covers the case where no row
    // is current.
    const ShiftRecord* shift = model_->shiftAt(lisShifts->currentIndex().row());
    if (!shift)
        return;
    // make has already told the user if the report could not be read, so a null result needs no
    // further message.
    frmShiftReport* report = frmShiftReport::make(this, db_, settings_, shift->ShiftNo);
    if (!report)
        return;
    // The list waits behind the report, as the desk waits behind the list.
    setEnabled(false);
    // The report deletes itself when closed, and its destroyed signal is what enables the list
    // again.
    connect(report, &QObject::destroyed, this, [this] { setEnabled(true); });
    report->show();
    report->raise();
    report->activateWindow();
}

/*
 * The bill log window. A search button or View All builds a BillListing, kept in LogListingSql,
 * from one filter and the show-deleted box. LoadDG hands the listing to BillListModel. A new
 * listing scrolls back to the first bill, while a delete or restore reloads the list in place.
 * Picking a row enables Edit and Delete as the account's rights allow. For the administrator it
 * also enables History and, on a deleted bill, Restore. Edit opens one frmEditBill and disables
 * this window until that editor is destroyed; the editor's billUpdated reloads the list.
 */
#include "records/frmLog.h"
#include "ui_frmLog.h"

#include "billing/TimeText.h"
#include "records/BillListModel.h"
#include "records/Twips.h"
#include "records/frmBillHistory.h"
#include "records/frmEditBill.h"
#include "shell/MessageBoxes.h"
#include "shell/RightControls.h"
#include "shell/WindowKeys.h"
#include "store/BillChanges.h"
#include "store/Clock.h"
#include "store/StoreError.h"
#include "store/UserRights.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <iterator>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// Column indexes into BillListModel::headers(). They are used only to widen the columns that hold
// a date or a time of day.
constexpr int kBillDateColumn = 3;
// Bill Time, Strat Time, End Time.
constexpr int kTimeColumns[] = {4, 8, 9};
} // namespace

// The model is parented to this window, so it lives as long as the window does.
frmLog::frmLog(Database& db, const Session& session, const ShopSettings& settings)
    : QWidget(nullptr), ui(new Ui::frmLog), db_(db), session_(session), settings_(settings),
      model_(new BillListModel(db, this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(*this, 14535, 9420));
    // This call runs before the window is shown, when the frame size is not yet known. showEvent
    // and resizeEvent call it again.
    keepMinimumSize();

    ui->dtpDate->setDate(today());

    ui->lisData->setModel(model_);
    QHeaderView* header = ui->lisData->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // A minimum section size of one pixel lets setColumnWidths set widths below the style's usual
    // minimum.
    header->setMinimumSectionSize(1);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidths();
    ui->lisData->verticalHeader()->hide();
    ui->lisData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(ui->cmdBillNo, &QPushButton::clicked, this, &frmLog::cmdBillNo_Click);
    connect(ui->cmdCashier, &QPushButton::clicked, this, &frmLog::cmdCashier_Click);
    connect(ui->cmdCustomer, &QPushButton::clicked, this, &frmLog::cmdCustomer_Click);
    connect(ui->cmdDate, &QPushButton::clicked, this, &frmLog::cmdDate_Click);
    connect(ui->cmdComputer, &QPushButton::clicked, this, &frmLog::cmdComputer_Click);
    connect(ui->cmdPackage, &QPushButton::clicked, this, &frmLog::cmdPackage_Click);
    connect(ui->cmdViewAll, &QPushButton::clicked, this, &frmLog::cmdViewAll_Click);
    connect(ui->cmdRefresh, &QPushButton::clicked, this, &frmLog::cmdRefresh_Click);
    connect(ui->cmdEdit, &QPushButton::clicked, this, &frmLog::cmdEdit_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &frmLog::cmdDelete_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmLog::cmdCancel_Click);
    connect(ui->cmdHistory, &QPushButton::clicked, this, &frmLog::cmdHistory_Click);
    connect(ui->cmdRestore, &QPushButton::clicked, this, &frmLog::cmdRestore_Click);
    connect(ui->chkShowDeleted, &QCheckBox::clicked, this, &frmLog::chkShowDeleted_Click);
    // Visibility is set here from the session the window starts with.
    for (QWidget* administratorOnly :
         {static_cast<QWidget*>(ui->chkShowDeleted), static_cast<QWidget*>(ui->cmdHistory),
          static_cast<QWidget*>(ui->cmdRestore)})
        administratorOnly->setVisible(session_.isAdministrator);
    // Enter in a filter box runs that box's search; Escape is Cancel.
    WindowKeys::install(this, ui->cmdCancel)
        .enter(ui->cmdBillNo, {ui->txtBillNo})
        .enter(ui->cmdCashier, {ui->txtCashier})
        .enter(ui->cmdCustomer, {ui->txtCustomer})
        .enter(ui->cmdDate, {ui->dtpDate})
        .enter(ui->cmdComputer, {ui->txtComputer})
        .enter(ui->cmdPackage, {ui->txtPackage});
    // Both a click and a selection change re-check the picked row, so keyboard moves update the
    // buttons as well.
    connect(ui->lisData, &QTableView::clicked, this, &frmLog::lisData_Pick);
    connect(ui->lisData->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmLog::lisData_Pick);
    // Read failures can happen while the list paints; they are reported once painting is done.
    connect(model_, &BillListModel::failed, this, &frmLog::showReadFailure, Qt::QueuedConnection);

    // The first listing shows every bill with no filter. The buttons stay off until a row is
    // picked.
    LogListingSql = listingOf();
    LoadDG();
    readRights();
    setEditDelete(false);
}

frmLog::~frmLog() = default;

void frmLog::LoadDG() {
    model_->load(LogListingSql);
}

// After an edit, the listing starts over with no filter, so any search is dropped.
void frmLog::billUpdated() {
    setEditDelete(false);
    LogListingSql = listingOf();
    LoadDG();
    showFirstBill();
}

// The new filter replaces the old one. The show-deleted choice is taken from the box as it
// currently stands.
void frmLog::search(BillSearch search, const QString& value) {
    LogListingSql = listingOf(search, value);
    LoadDG();
    showFirstBill();
}

// A new listing starts at its first bill, with the bill number in view.
void frmLog::showFirstBill() {
    ui->lisData->scrollToTop();
    ui->lisData->horizontalScrollBar()->setValue(0);
}

void frmLog::cmdBillNo_Click() {
    search(BillSearch::BillNo, ui->txtBillNo->text());
}

void frmLog::cmdCashier_Click() {
    search(BillSearch::Cashier, ui->txtCashier->text());
}

void frmLog::cmdCustomer_Click() {
    search(BillSearch::Customer, ui->txtCustomer->text());
}

// The date is searched as its short date text, the same form under which the day report looks up
// its totals.
void frmLog::cmdDate_Click() {
    search(BillSearch::Date, timetext::shortDateText(ui->dtpDate->date()));
}

void frmLog::cmdComputer_Click() {
    search(BillSearch::Computer, ui->txtComputer->text());
}

void frmLog::cmdPackage_Click() {
    search(BillSearch::Package, ui->txtPackage->text());
}

void frmLog::cmdViewAll_Click() {
    setEditDelete(false);
    LogListingSql = listingOf();
    LoadDG();
    showFirstBill();
}

// Reads the same listing again, keeping its filter and the show-deleted choice.
void frmLog::cmdRefresh_Click() {
    setEditDelete(false);
    LoadDG();
}

// A pick that leaves no row selected changes nothing.
void frmLog::lisData_Pick() {
    if (const auto billNo = selectedBillNo())
        enableForPickedRow(*billNo);
}

// Edit and reprint start as allowed. If a read fails partway, mayDelete_ keeps its last value.
// Edit needs either of the two rights, because the bill window is also where a bill is reprinted.
void frmLog::readRights() {
    bool mayEdit = true;
    bool mayReprint = true;
    try {
        mayEdit = userrights::allowed(db_, session_, UserRight::EditBills);
        mayReprint = userrights::allowed(db_, session_, UserRight::Reprint);
        mayDelete_ = userrights::allowed(db_, session_, UserRight::DeleteBills);
    } catch (const StoreError&) {
        // The store still refuses what the account may not do.
    }
    mayOpenBill_ = mayEdit || mayReprint;
    allowControl(ui->cmdEdit, mayOpenBill_, userrights::refusalText(UserRight::EditBills));
    allowControl(ui->cmdDelete, mayDelete_, userrights::refusalText(UserRight::DeleteBills));
}

// Enabling still respects the rights. Disabling also turns off History and Restore, which only
// enableForPickedRow turns back on.
void frmLog::setEditDelete(bool enabled) {
    ui->cmdEdit->setEnabled(enabled && mayOpenBill_);
    ui->cmdDelete->setEnabled(enabled && mayDelete_);
    if (!enabled) {
        ui->cmdHistory->setEnabled(false);
        ui->cmdRestore->setEnabled(false);
    }
}

// Whether the bill is deleted is asked only while deleted bills are listed; otherwise every listed
// bill counts as live. A deleted bill can't be edited or deleted again. For the administrator it
// can only be viewed in History or restored.
void frmLog::enableForPickedRow(qint64 billNo) {
    bool deleted = false;
    if (LogListingSql.withDeleted) {
        try {
            deleted = billchanges::isDeleted(db_, billNo);
        } catch (const StoreError& error) {
            // On a failed read the buttons stay as they were.
            showReadFailure(QString::fromUtf8(error.what()));
            return;
        }
    }
    // Rights are read again on every pick, so a change made elsewhere shows without reopening the
    // window.
    readRights();
    setEditDelete(!deleted);
    ui->cmdHistory->setEnabled(session_.isAdministrator);
    ui->cmdRestore->setEnabled(session_.isAdministrator && deleted);
}

// Deleted bills are listed only in the administrator's view, and only while asked for.
BillListing frmLog::listingOf(BillSearch search, const QString& value) const {
    // Fields are filled in order: search kind, value, and whether deleted bills are included.
    return {search, value, session_.isAdministrator && ui->chkShowDeleted->isChecked()};
}

void frmLog::chkShowDeleted_Click() {
    setEditDelete(false);
    // The current filter is kept; only the deleted choice changes.
    LogListingSql = listingOf(LogListingSql.search, LogListingSql.value);
    LoadDG();
    showFirstBill();
}

// Uses the first selected row, as the model maps it to a bill number.
std::optional<qint64> frmLog::selectedBillNo() const {
    const QModelIndexList rows = ui->lisData->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return model_->billNoAt(rows.first().row());
}

// Every column at least its designed width, and wide enough for its header and, where a column
// holds a date or a time of day, for the longest such text. Times are measured in this system's
// form and in the 12-hour form, which bills written under another locale may carry.
void frmLog::setColumnWidths() {
    QHeaderView* header = ui->lisData->horizontalHeader();
    const int designed = twipsToPixels(kColumnWidthTwips, logicalDpiX());
    // Header text needs a margin on each side plus room for a sort mark. A cell needs the focus
    // frame margin plus one pixel on each side, and four pixels more.
    const int headerPadding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                              style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int cellPadding =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ui->lisData) + 1) + 4;
    const QFontMetrics headerFont(header->font());
    const QFontMetrics cellFont(ui->lisData->font());
    const auto widest = [&cellFont](const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, cellFont.horizontalAdvance(text));
        return width;
    };
    // The date and time widths are measured from fixed sample texts in both forms, not from the
    // bills listed.
    const int dateWidth = widest({timetext::shortDateText(QDate(2088, 12, 28))});
    const int timeWidth =
        widest({timetext::timeOfDayText(QTime(22, 58, 58)), QStringLiteral("10:58:58 PM")});
    const QStringList& headers = BillListModel::headers();
    // A width never goes below the designed width. For example, a time column takes the largest of
    // the designed width, its header text plus padding, and the widest time plus cell padding.
    for (int column = 0; column < headers.size(); ++column) {
        int width =
            std::max(designed, headerFont.horizontalAdvance(headers[column]) + headerPadding);
        if (column == kBillDateColumn)
            width = std::max(width, dateWidth + cellPadding);
        if (std::find(std::begin(kTimeColumns), std::end(kTimeColumns), column) !=
            std::end(kTimeColumns))
            width = std::max(width, timeWidth + cellPadding);
        header->resizeSection(column, width);
    }
}

void frmLog::cmdEdit_Click() {
    const auto billNo = selectedBillNo();
    if (!billNo)
        return;
    // This window stays disabled while the editor exists. It is re-enabled when the editor is
    // destroyed, which delete-on-close brings about when the editor is closed.
    setEnabled(false);
    edit_ = new frmEditBill(db_, session_, settings_);
    connect(edit_, &QObject::destroyed, this, [this] { setEnabled(true); });
    connect(edit_, &frmEditBill::billUpdated, this, &frmLog::billUpdated);
    edit_->show();
    // The bill number is set after show(), and setting it is what reads the bill into the editor.
    edit_->setBillNo(QString::number(*billNo));
}

void frmLog::cmdDelete_Click() {
    const auto billNo = selectedBillNo();
    if (!billNo)
        return;
    // No is the default answer, so Enter or closing the box deletes nothing.
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure you want to delete the selected bill?"),
                           Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    try {
        if (billchanges::remove(db_, *billNo, session_, Clock::current().now()) ==
            billchanges::Outcome::NotAllowed) {
            MessageBoxes::show(this, Icon::Exclamation,
                               userrights::refusalText(UserRight::DeleteBills));
            // Rights are re-read and the buttons turned off, so the refused Delete can't be
            // pressed again on the same pick.
            readRights();
            setEditDelete(false);
            return;
        }
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The bill could not be deleted; nothing was changed."), error);
        return;
    }
    // Any outcome other than NotAllowed reloads the list.
    reloadInPlace();
}

// The cashier stays where the bill was, not back at the first bill.
void frmLog::reloadInPlace() {
    // The scroll position is read before the reload and put back after it. The selection is not
    // restored, so the buttons stay off until the next pick.
    const int top = ui->lisData->verticalScrollBar()->value();
    setEditDelete(false);
    LoadDG();
    ui->lisData->verticalScrollBar()->setValue(top);
}

void frmLog::cmdHistory_Click() {
    const auto billNo = selectedBillNo();
    // Anyone other than the administrator gets nothing, even if the button is pressed. Each press
    // opens a new window owned by this one.
    if (!billNo || !session_.isAdministrator)
        return;
    (new frmBillHistory(db_, *billNo, this))->show();
}

void frmLog::cmdRestore_Click() {
    const auto billNo = selectedBillNo();
    if (!billNo)
        return;
    billchanges::Outcome outcome;
    try {
        outcome = billchanges::restore(db_, *billNo, session_, Clock::current().now());
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The bill could not be restored; nothing was changed."), error);
        return;
    }
    // Any outcome other than NotAllowed reloads the list in place.
    if (outcome == billchanges::Outcome::NotAllowed) {
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("Only the administrator can restore a deleted bill."));
        return;
    }
    reloadInPlace();
}

void frmLog::cmdCancel_Click() {
    close();
}

// An open editor follows the new session, so its later stores are audited under the new user.
void frmLog::setSession(const Session& session) {
    session_ = session;
    readRights();
    setEditDelete(false);
    if (edit_)
        edit_->setSession(session);
}

void frmLog::setShopSettings(const ShopSettings& settings) {
    settings_ = settings;
    if (edit_)
        edit_->setShopSettings(settings);
}

// An open editor is closed and deleted along with the log. The QPointer copy makes the delete do
// nothing if closing has already destroyed the editor.
void frmLog::closeEvent(QCloseEvent* event) {
    if (edit_) {
        const QPointer<frmEditBill> open = edit_;
        open->close();
        delete open.data();
    }
    QWidget::closeEvent(event);
}

// While a failure box is open, its event loop can repaint the list and queue more failures. Those
// are dropped instead of stacking boxes.
void frmLog::showReadFailure(const QString& reason) {
    if (reportingFailure_)
        return;
    reportingFailure_ = true;
    MessageBoxes::showFailure(this, QStringLiteral("The bills could not be read."), reason);
    reportingFailure_ = false;
}

// The limit is on the outer size; the frame is known only once the window is shown.
void frmLog::keepMinimumSize() {
    const QSize outer = twipsToPixels(*this, kMinimumWidthTwips, kMinimumHeightTwips);
    const QSize frame = frameGeometry().size() - geometry().size();
    // The frame is subtracted from the outer limit and the result floored at zero. For example, an
    // outer width of 970 with a 16-pixel frame gives an inner minimum of 954.
    const QSize minimum = (outer - frame).expandedTo(QSize(0, 0));
    // The minimum is set only when it changes, because this runs on every resize.
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

void frmLog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepMinimumSize();
}

void frmLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepMinimumSize();
}

/*
 * Runs the main desk of a shop. It lists running usages through UsageListModel, whose charges tick
 * every second. It shows today's totals, opens child windows, and handles the login, shift and
 * logout cycle. session_ is empty until showLoggedIn fills it from a login window, and logOut
 * empties it again and asks for a new login. Windows opened through openChild disable the desk
 * until they are destroyed; the log and reports open beside it instead. storeChanged rereads only
 * what a given kind of change affects. An optional PC panel with its PcSync mirrors running usages
 * to the shop's PCs.
 */
#include "shell/frmQuillmere.h"

#include "ui_frmQuillmere.h"

#include "admin/SettingsForm.h"
#include "billing/Amounts.h"
#include "billing/TimeText.h"
#include "shell/AppExit.h"
#include "shell/ChildWindows.h"
#include "shell/FittingLabel.h"
#include "shell/Installation.h"
#include "shell/MessageBoxes.h"
#include "shell/PcListModel.h"
#include "shell/PcPanel.h"
#include "shell/PcStates.h"
#include "shell/RightControls.h"
#include "shell/ShiftRights.h"
#include "shell/UsageDelegate.h"
#include "shell/UsageListModel.h"
#include "shell/frmCloseShift.h"
#include "shell/frmLogin.h"
#include "shell/frmShiftReport.h"
#include "shell/frmShifts.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/DayTotals.h"
#include "store/Settings.h"
#include "store/Shifts.h"
#include "store/StoreError.h"
#include "store/UsageStore.h"
#include "store/Usages.h"
#include "store/UserRights.h"
#include "usage/CancelUsage.h"
#include "usage/PcSync.h"
#include "usage/StartUsage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QScrollBar>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

frmQuillmere::frmQuillmere(Database& db, const ShopSettings& settings, const QString& programDir)
    : QWidget(nullptr), ui(new Ui::frmQuillmere), db_(db), settings_(settings),
      programDir_(programDir), timMain(new QTimer(this)), usageModel_(new UsageListModel(db, this)),
      pcSync_(new PcSync(db, nullptr, this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The admin, settings and backup links stay hidden until showLoggedIn decides who may see
    // them.
    ui->lblManageUsers->hide();
    ui->lblSettings->hide();
    ui->lblBackups->hide();
    // The header is watched so the link labels' underlines can be cleared when the mouse is over
    // it.
    ui->imgHeader->installEventFilter(this);
    // Done before any figures are shown, so the side panel's width never depends on them.
    fixSidePanelWidth();

    usageModel_->setSettings(settings_);
    usageModel_->setMarkAfterMinutes(settings_.markAfterMinutes);
    // Each tick can change the running charges, which reach the side panel only through this
    // signal.
    connect(usageModel_, &UsageListModel::totalsChanged, this, &frmQuillmere::showRunningTotals);
    ui->lisNetUsers->setModel(usageModel_);
    ui->lisNetUsers->setItemDelegate(new UsageDelegate(ui->lisNetUsers));
    // Selecting a usage is what enables Checkout and Cancel.
    connect(ui->lisNetUsers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmQuillmere::lisNetUsers_Click);

    connect(ui->lblLogout, &LinkLabel::clicked, this, &frmQuillmere::lblLogout_Click);
    connect(ui->lblManageUsers, &LinkLabel::clicked, this, &frmQuillmere::lblManageUsers_Click);
    connect(ui->lblSettings, &LinkLabel::clicked, this, &frmQuillmere::lblSettings_Click);
    connect(ui->lblBackups, &LinkLabel::clicked, this, &frmQuillmere::lblBackups_Click);
    connect(ui->cmdNew, &QPushButton::clicked, this, &frmQuillmere::cmdNew_Click);
    connect(ui->cmdCheckout, &QPushButton::clicked, this, &frmQuillmere::cmdCheckout_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmQuillmere::cmdCancel_Click);
    connect(ui->cmdManagePackages, &QPushButton::clicked, this,
            &frmQuillmere::cmdManagePackages_Click);
    connect(ui->cmdManageComputers, &QPushButton::clicked, this,
            &frmQuillmere::cmdManageComputers_Click);
    connect(ui->cmdViewReport, &QPushButton::clicked, this, &frmQuillmere::cmdViewReport_Click);
    connect(ui->cmdTransactionLog, &QPushButton::clicked, this,
            &frmQuillmere::cmdTransactionLog_Click);
    connect(ui->cmdReports, &QPushButton::clicked, this, &frmQuillmere::cmdReports_Click);
    connect(ui->cmdXReport, &QPushButton::clicked, this, &frmQuillmere::cmdXReport_Click);
    connect(ui->cmdCloseShift, &QPushButton::clicked, this, &frmQuillmere::cmdCloseShift_Click);
    connect(ui->cmdShifts, &QPushButton::clicked, this, &frmQuillmere::cmdShifts_Click);
    // With nobody logged in, maySee is false before any rights are read, so every shift button
    // starts disabled.
    showShiftButtons();

    setWindowTitle(windowTitle() + QStringLiteral(" - [ ") + settings_.shopName +
                   QStringLiteral(" ]"));
    // The date is the day the window opened; only the clock runs on.
    ui->lblDate->setText(QStringLiteral("DATE : ") + timetext::shortDateText(today()));
    // Called once by hand so the clock shows at once, not a second later at the first timeout.
    timMain_Timer();

    timMain->setObjectName(QStringLiteral("timMain"));
    // The timer fires every 1000 ms.
    timMain->setInterval(1000);
    connect(timMain, &QTimer::timeout, this, &frmQuillmere::timMain_Timer);
    timMain->start();

    // LoadUsers also clears the selection and fills the side panel's totals.
    LoadUsers();
}

frmQuillmere::~frmQuillmere() = default;

// Wide enough for a day of ten-digit takings in a three-letter currency, and never wider: growing
// totals must not push the list aside or move the buttons. Larger figures are drawn smaller.
void frmQuillmere::setPcControl(hub::PcControl* control) {
    // The state lookup captures the old panel's model by reference, so it is cleared before that
    // panel is deleted.
    usageModel_->setPcStates({});
    // Remembered so the window is widened only the first time a panel appears, not on every
    // replacement.
    const bool hadPanel = pcPanel_ != nullptr;
    delete pcPanel_;
    pcPanel_ = nullptr;
    delete pcSync_;
    pcSync_ = new PcSync(db_, control, this);
    // With no control, the desk keeps a PcSync with nothing to talk to and shows no panel.
    if (!control)
        return;
    pcPanel_ = new PcPanel(db_, *control, *pcSync_, this);
    ui->layoutBody->addWidget(pcPanel_);
    pcPanel_->show();
    // The PCs take room of their own: the running usages' list keeps its width.
    pcPanel_->setFixedWidth(pcPanel_->sizeHint().width());
    if (!hadPanel)
        resize(width() + pcPanel_->width() + ui->layoutBody->spacing(), height());
    // Each running usage's entry tells what its PC is doing.
    const PcListModel& pcs = pcPanel_->pcs();
    usageModel_->setPcStates([&pcs](const QString& computer) {
        const std::optional<hub::PcStatus> pc = pcs.status(computer);
        // Computers the panel does not know get empty text.
        return pc ? pcstates::text(*pc) : QString();
    });
    // Either a change or a reset of the PC list redraws the states shown beside the usages.
    connect(&pcs, &QAbstractItemModel::dataChanged, usageModel_, &UsageListModel::pcStatesChanged);
    connect(&pcs, &QAbstractItemModel::modelReset, usageModel_, &UsageListModel::pcStatesChanged);
    connect(pcPanel_, &PcPanel::addPcRequested, this,
            [this] { openChild(ChildWindows::addPc(db_, *this)); });
    // Only with someone logged in; otherwise showLoggedIn resends once a cashier arrives.
    if (!session_.userName.isEmpty())
        pcSync_->resendRunning(Clock::current().now());
}

void frmQuillmere::fixSidePanelWidth() {
    const QString widestExpected = QStringLiteral("MMM 9999999999.99");
    for (FittingLabel* value : {ui->lblCustomersIn, ui->lblAllSales, ui->lblOtherPurchases,
                                ui->lblTotalIncome, ui->lblChargesSoFar}) {
        // Polishing first applies the style's font, so the measured width matches what will be
        // drawn.
        value->ensurePolished();
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(widestExpected));
    }
    // The panel is fixed only after every label has its minimum width, since sizeHint includes
    // them.
    ui->pnlSide->setFixedWidth(ui->pnlSide->sizeHint().width());
}

// Each second the charges move on from what the list last read; the shop is not read.
void frmQuillmere::timMain_Timer() {
    ui->lblTime->setText(QStringLiteral("TIME : ") + timetext::timeOfDayText(timeOfDayNow()));
    // tick advances charges from the last reload without querying the store.
    usageModel_->tick();
}

void frmQuillmere::showRunningTotals() {
    const RunningCharges::Totals& totals = usageModel_->totals();
    // The charge is already text from the model; only the currency unit and a space are added.
    ui->lblChargesSoFar->setText(settings_.currencyUnit + QLatin1Char(' ') + totals.charge);
}

void frmQuillmere::LoadUsers() {
    // Read each time, so a replaced or removed picture shows at the next reload.
    usageModel_->setIcon(QPixmap(
        QDir(installation::resourceFolder(programDir_)).filePath(QStringLiteral("ComIcon.png"))));
    try {
        // A failed reload is reported, but SetForm still runs so the buttons and totals are reset.
        usageModel_->reload();
    } catch (const StoreError& error) {
        showStoreError(QStringLiteral("The running usages could not be read."), error);
    }
    SetForm();
}

void frmQuillmere::SetForm() {
    // Clearing the current index too leaves no row for the keyboard to select again.
    ui->lisNetUsers->clearSelection();
    ui->lisNetUsers->setCurrentIndex(QModelIndex());
    ui->cmdCheckout->setEnabled(false);
    ui->cmdCancel->setEnabled(false);

    // When the read fails, the default-constructed totals are shown instead.
    Totals totals;
    try {
        totals = readTotals();
    } catch (const StoreError& error) {
        showStoreError(QStringLiteral("Today's totals could not be read."), error);
    }
    showTotals(totals);
}

frmQuillmere::Totals frmQuillmere::readTotals() {
    // The day is keyed by today's short date text, so totals are those of the day the read
    // happens.
    return {usagestore::count(db_), daytotals::find(db_, timetext::shortDateText(today()))};
}

void frmQuillmere::showTotals(const Totals& totals) {
    const std::optional<DayTotalsRecord>& day = totals.day;
    const QString unit = settings_.currencyUnit + QLatin1Char(' ');
    ui->lblCustomersIn->setText(QString::number(totals.running));
    // A day with no record yet shows zero rather than an empty label.
    ui->lblAllSales->setText(day ? QString::number(day->Customers) : QStringLiteral("0"));
    ui->lblOtherPurchases->setText(
        unit + (day ? money::formatAmount(day->OtherPurchases) : QStringLiteral("0")));
    ui->lblTotalIncome->setText(unit +
                                (day ? money::formatAmount(day->SubTotal) : QStringLiteral("0")));
}

void frmQuillmere::storeChanged(const QString& kind) {
    // Example: "bills" rereads only the totals and returns before the list is touched; "computers"
    // also reloads the usages; an unknown kind does nothing.
    const bool everything = kind == QLatin1String("all");
    const bool settings = everything || kind == QLatin1String("settings");
    const bool usages = everything || kind == QLatin1String("usages") ||
                        kind == QLatin1String("computers") || kind == QLatin1String("packages");
    // Bills bring today's totals; new settings may bring a new currency unit to them.
    const bool totals = usages || settings || kind == QLatin1String("bills");
    if (!totals)
        return;

    // The chosen row and scroll position are saved first because a reload resets the list.
    const std::optional<qint64> chosen = selectedId();
    QScrollBar* scrollBar = ui->lisNetUsers->verticalScrollBar();
    const int scrolledTo = scrollBar->value();
    try {
        if (settings) {
            // Only settings that differ from the current ones are adopted, so settingsChanged is
            // not emitted for nothing.
            if (const std::optional<ShopSettings> stored = readStoredSettings())
                adoptSettings(*stored);
        }
        if (usages)
            usageModel_->reload();
        showTotals(readTotals());
    } catch (const StoreError&) {
        // What did get read shows; the rest shows with the next change or the cashier's next step.
    }
    if (!usages)
        return;
    // Laying the items out first gives the scroll bar the new range before the old position is set
    // again.
    ui->lisNetUsers->doItemsLayout();
    scrollBar->setValue(scrolledTo);
    if (chosen) {
        // The usage is found again by id, because its row may have moved or it may be gone.
        const QModelIndex still = usageModel_->indexOfId(*chosen);
        if (still.isValid()) {
            ui->lisNetUsers->selectionModel()->setCurrentIndex(still,
                                                               QItemSelectionModel::ClearAndSelect);
        }
    }
    // A model reset drops the choice without a signal.
    lisNetUsers_Click();
}

std::optional<ShopSettings> frmQuillmere::readStoredSettings() {
    const std::optional<SettingsRecord> record = settings::load(db_);
    if (!record)
        return std::nullopt;
    const std::optional<ShopSettings> stored = shopsettings::from(*record);
    if (!stored || *stored == settings_)
        return std::nullopt;
    return stored;
}

void frmQuillmere::showServerOnline(bool online) {
    // The server label is shown only while the server is offline.
    ui->lblServer->setVisible(!online);
}

void frmQuillmere::showServerProblem(const QString& reason) {
    ui->lblServer->setToolTip(reason);
}

void frmQuillmere::lisNetUsers_Click() {
    const bool chosen = ui->lisNetUsers->selectionModel()->hasSelection();
    ui->cmdCheckout->setEnabled(chosen);
    // Cancel needs a selection and the right read at login.
    ui->cmdCancel->setEnabled(chosen && mayCancel_);
}

std::optional<qint64> frmQuillmere::selectedId() const {
    const QModelIndexList chosen = ui->lisNetUsers->selectionModel()->selectedIndexes();
    if (chosen.isEmpty())
        return std::nullopt;
    // Only the first selected row's id is used.
    return chosen.first().data(UsageListModel::IdRole).toLongLong();
}

void frmQuillmere::cmdNew_Click() {
    NewUsageCheck check;
    try {
        check = checkNewUsage(db_);
    } catch (const StoreError& error) {
        showStoreError(QStringLiteral("The packages and computers could not be read."), error);
        return;
    }
    switch (check) {
    case NewUsageCheck::NoPackages:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("No packages found! Please add some packages before "
                                          "this."));
        // After the warning, the missing list is opened so it can be filled in.
        openChild(ChildWindows::packages(db_, *this));
        return;
    case NewUsageCheck::NoComputers:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("No computers found! Please add computers before this."));
        openChild(ChildWindows::computers(db_, *this));
        return;
    case NewUsageCheck::HouseFull:
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("House Full! No available computers found."));
        return;
    case NewUsageCheck::Ready:
        // Only when packages and free computers exist does the customer window open.
        openChild(ChildWindows::addCustomer(db_, *this));
        return;
    }
}

void frmQuillmere::cmdCheckout_Click() {
    const std::optional<qint64> id = selectedId();
    if (!id)
        return;
    std::optional<UsageRecord> usage;
    try {
        usage = usages::find(db_, *id);
    } catch (const StoreError& error) {
        showStoreError(QStringLiteral("The usage could not be read."), error);
        return;
    }
    // A usage gone from the store, for example checked out at another till, is silently skipped.
    if (!usage)
        return;
    openChild(ChildWindows::checkout(db_, *this, *usage));
}

void frmQuillmere::cmdCancel_Click() {
    const std::optional<qint64> id = selectedId();
    if (!id)
        return;
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure do you want to cancel this bill?"),
                           Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    CancelOutcome outcome;
    UsageRecord cancelled;
    try {
        // cancelled is filled only for use when the outcome is Cancelled.
        outcome = cancelUsage(db_, session_, *id, &cancelled);
    } catch (const StoreError& error) {
        showStoreError(QStringLiteral("The usage could not be cancelled; nothing was changed."),
                       error);
        return;
    }
    if (outcome == CancelOutcome::NotAllowed)
        MessageBoxes::show(this, Icon::Exclamation,
                           userrights::refusalText(UserRight::CancelUsage));
    if (outcome == CancelOutcome::NotFound)
        MessageBoxes::show(this, Icon::Exclamation,
                           QStringLiteral("This usage has already been checked out or cancelled "
                                          "at another till."));
    if (outcome == CancelOutcome::Cancelled)
        pcSync_->usageEnded(cancelled.ComputerNo, cancelled.ID, QStringLiteral("cancel"));
    // The list reloads for every outcome, so a usage already ended elsewhere also drops out.
    LoadUsers();
}

void frmQuillmere::cmdManagePackages_Click() {
    openChild(ChildWindows::packages(db_, *this));
}

void frmQuillmere::cmdManageComputers_Click() {
    openChild(ChildWindows::computers(db_, *this));
}

void frmQuillmere::cmdViewReport_Click() {
    openChild(ChildWindows::report(db_, *this));
}

void frmQuillmere::lblManageUsers_Click() {
    openChild(ChildWindows::users(db_, *this));
}

void frmQuillmere::lblSettings_Click() {
    openChild(ChildWindows::settings(db_, *this));
}

void frmQuillmere::lblBackups_Click() {
    openChild(ChildWindows::backups(db_, *this));
}

void frmQuillmere::cmdTransactionLog_Click() {
    // Unlike openChild, the desk stays enabled while the log is open.
    showBeside(log_, [this] { return ChildWindows::transactionLog(db_, *this); });
}

// Reports, like the log, let an owner read while the cashier works on.
void frmQuillmere::cmdReports_Click() {
    showBeside(reports_, [this] { return ChildWindows::reports(db_, *this); });
}

// A window beside the desk, which stays usable; a second click brings the open one back.
void frmQuillmere::showBeside(QPointer<QWidget>& window, const std::function<QWidget*()>& open) {
    // The QPointer empties when its window is deleted, so a closed window is opened anew; open may
    // yield null.
    if (!window)
        window = open();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void frmQuillmere::openChild(QWidget* window) {
    if (!window)
        return;
    // The desk stays disabled until the child window is destroyed.
    setEnabled(false);
    // A restore there logs everyone out: the desk then waits for the login window.
    connect(window, &QObject::destroyed, this,
            [this] { setEnabled(!session_.userName.isEmpty()); });
    window->show();
    window->raise();
    window->activateWindow();
}

void frmQuillmere::showStoreError(const QString& what, const std::exception& error) {
    MessageBoxes::showFailure(this, what, error);
}

void frmQuillmere::askForLogin() {
    // Disabled until showLoggedIn; the login window deletes itself after closing.
    setEnabled(false);
    auto* login = new frmLogin(db_, programDir_, settings_);
    connect(login, &frmLogin::loggedIn, this, &frmQuillmere::showLoggedIn);
    login->show();
    login->raise();
    login->activateWindow();
}

void frmQuillmere::showLoggedIn(const Session& session) {
    session_ = session;
    ui->lblManageUsers->setVisible(session_.isAdministrator);
    // A shop on a server is backed up on the server, by its own tools.
    ui->lblBackups->setVisible(session_.isAdministrator && db_.engine() == Database::Engine::File);
    // The desk may have been hidden, so it is shown before being enabled.
    show();
    setEnabled(true);
    showUserName();
    showShiftButtons();
    ui->lblSettings->show();
    showRights();
    // The PCs learn again what runs on them, whatever happened while the till was closed.
    pcSync_->resendRunning(Clock::current().now());
}

// Read at every login: another cashier may log in at this desk, and the administrator may have
// changed their rights meanwhile. The store checks again at every action.
void frmQuillmere::showRights() {
    const auto may = [this](UserRight right) {
        try {
            return userrights::allowed(db_, session_, right);
        } catch (const StoreError&) {
            // Failing open here only affects the buttons; each action is still checked.
            return true; // the store still refuses what the account may not do
        }
    };
    mayCancel_ = may(UserRight::CancelUsage);
    allowControl(ui->cmdCancel, mayCancel_, userrights::refusalText(UserRight::CancelUsage));
    // Reapplied so Cancel reflects the right just read for the current selection.
    lisNetUsers_Click();
    const bool mayReport = may(UserRight::SeeReports);
    for (QWidget* report :
         {static_cast<QWidget*>(ui->cmdViewReport), static_cast<QWidget*>(ui->cmdReports)})
        allowControl(report, mayReport, userrights::refusalText(UserRight::SeeReports));
    allowControl(ui->lblSettings, may(UserRight::ChangeSettings),
                 userrights::refusalText(UserRight::ChangeSettings));
}

// Without a shift (nobody logged in, or a session made without one) there is nothing to report
// or close.
void frmQuillmere::showShiftButtons() {
    // Example: logged in with an open shift but without report rights, Close Shift is enabled,
    // while X Report is disabled with the refusal as its tooltip.
    const bool inShift = session_.shiftNo != 0;
    const bool maySee = !session_.userName.isEmpty() && shiftrights::maySeeReports(db_, session_);
    ui->cmdCloseShift->setEnabled(inShift);
    ui->cmdXReport->setEnabled(inShift && maySee);
    ui->cmdShifts->setEnabled(maySee);
    const QString notAllowed =
        session_.userName.isEmpty() ? QString() : userrights::refusalText(UserRight::SeeReports);
    ui->cmdXReport->setToolTip(maySee || !inShift
                                   ? QStringLiteral("The open shift so far; nothing is stored")
                                   : notAllowed);
    ui->cmdShifts->setToolTip(maySee ? QStringLiteral("Closed shifts and their Z reports")
                                     : notAllowed);
}

void frmQuillmere::cmdXReport_Click() {
    // Checked again on click, since rights may have changed after the buttons were set.
    if (session_.shiftNo == 0 || !shiftrights::maySeeReports(db_, session_))
        return;
    openChild(frmShiftReport::make(this, db_, settings_, session_.shiftNo));
}

void frmQuillmere::cmdShifts_Click() {
    if (!shiftrights::maySeeReports(db_, session_))
        return;
    openChild(frmShifts::make(this, db_, settings_));
}

void frmQuillmere::cmdCloseShift_Click() {
    closeShiftThenLogOut();
}

void frmQuillmere::closeShiftThenLogOut() {
    // Without a shift, nothing needs counting, so logging out is immediate.
    if (session_.shiftNo == 0) {
        logOut();
        return;
    }
    std::optional<ShiftRecord> shift;
    try {
        shift = shifts::find(db_, session_.shiftNo);
    } catch (const StoreError& error) {
        showStoreError(QStringLiteral("The shift could not be read."), error);
        return;
    }
    // Closed meanwhile by someone allowed to: nothing is left to count.
    if (!shift || !shift->isOpen()) {
        logOut();
        return;
    }
    frmCloseShift* window = frmCloseShift::make(this, db_, session_, settings_, *shift);
    // If no close window could be made, the cashier stays logged in.
    if (!window)
        return;
    // Logging out waits for shiftClosed; a close window shut unfinished leaves the session as it
    // was.
    connect(window, &frmCloseShift::shiftClosed, this, &frmQuillmere::logOut);
    openChild(window);
}

void frmQuillmere::renameCashier(const QString& newName) {
    session_.userName = newName;
    showUserName();
    // Listeners get the whole session with its new name.
    emit sessionChanged(session_);
}

void frmQuillmere::showUserName() {
    ui->lblUser->setText(QStringLiteral("Logged In : ") + session_.userName);
}

void frmQuillmere::applySettings(const ShopSettings& settings) {
    adoptSettings(settings);
    // SetForm redraws the totals in a possibly new currency unit.
    SetForm();
}

void frmQuillmere::adoptSettings(const ShopSettings& settings) {
    settings_ = settings;
    usageModel_->setSettings(settings_);
    usageModel_->setMarkAfterMinutes(settings_.markAfterMinutes);
    setWindowTitle(settingsform::deskTitle(settings_.shopName));
    emit settingsChanged(settings_);
}

void frmQuillmere::shopReplaced(const ShopSettings& settings) {
    applySettings(settings);
    // The list is reloaded from the new shop before the logout.
    LoadUsers();
    // The shift belongs to the shop that was replaced.
    logOut();
}

void frmQuillmere::lblLogout_Click() {
    closeShiftThenLogOut();
}

void frmQuillmere::logOut() {
    ui->lblManageUsers->hide();
    ui->lblBackups->hide();
    ui->lblSettings->hide();
    ui->lblUser->setText(QStringLiteral("Logged In : (None)"));
    ui->lblLogout->setUnderlined(false);
    // The session is emptied before the buttons are reset, so they see nobody logged in.
    session_ = Session{};
    showShiftButtons();
    closeLog();
    // The next cashier starts from a fresh window; the reports hold nothing unstored.
    if (reports_)
        reports_->close();
    // askForLogin disables the desk until the next login.
    askForLogin();
}

// Nobody is left to answer for the log or a bill being edited from it; the log closes its edit
// window with it, dropping the edits unstored.
void frmQuillmere::closeLog() {
    if (!log_)
        return;
    // log_ is cleared first, so nothing reacting to the close finds the old log. The local
    // QPointer guards the delete.
    const QPointer<QWidget> log = log_;
    log_ = nullptr;
    log->close();
    // The log holds nothing unstored; one that refused to close must still not stay usable.
    delete log.data();
}

void frmQuillmere::closeEvent(QCloseEvent* event) {
    // A program-wide exit closes the desk without asking.
    if (AppExit::requested()) {
        event->accept();
        return;
    }
    // Disabled means a window the desk opened is still open, or nobody is logged in.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure do you want to exit?"), Buttons::YesNo,
                           Answer::No) != Answer::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    // Exit is confirmed, and the whole program is ended, not just this window.
    AppExit::endProgram();
}

bool frmQuillmere::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->imgHeader &&
        (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        // Entering or moving over the header clears the underline on all four link labels.
        ui->lblLogout->setUnderlined(false);
        ui->lblManageUsers->setUnderlined(false);
        ui->lblSettings->setUnderlined(false);
        ui->lblBackups->setUnderlined(false);
    }
    // The event is passed on, never consumed here.
    return QWidget::eventFilter(watched, event);
}

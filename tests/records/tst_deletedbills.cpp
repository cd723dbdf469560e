/*
 * Drives the transaction log window, frmLog, through soft deletion of bills: a cashier's delete
 * hides a bill, while an administrator can list deleted bills struck out, restore them and open
 * their change history. Each test starts from init(), which seeds search bills and six day-total
 * bills, then opens a log for a session, picks rows by position and clicks buttons by name.
 * ScriptedMessageBoxes answers the delete confirmation in advance and records what was shown, and
 * trail() reads the audit rows that each action must add. The clock is pinned at kNow so audit
 * times can be compared as text.
 */
#include "billing/TimeText.h"
#include "records/BillListModel.h"
#include "records/frmBillHistory.h"
#include "records/frmEditBill.h"
#include "records/frmLog.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
#include "store/BillAudit.h"
#include "store/BillChanges.h"
#include "store/Bills.h"
#include "store/DayTotals.h"
#include "store/Users.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using MessageBoxes::Answer;

// Lets Session serve as a data column for the data-driven visibility test.
Q_DECLARE_METATYPE(Session)

namespace {
const QDate kToday(2024, 3, 1);
// Audit rows store this as 2024-03-01 14:05:09, and the history window shows it as 3/1/24 2:05:09
// PM.
const QDateTime kNow(kToday, QTime(14, 5, 9));
const Session kCashier{QStringLiteral("maria"), false};
const Session kAdmin{QStringLiteral("admin"), true};

QPushButton* button(QWidget* window, const char* name) {
    return WindowTest::child<QPushButton>(window, name);
}

void click(QWidget* window, const char* name) {
    QTest::mouseClick(button(window, name), Qt::LeftButton);
}

QTableView* list(QWidget* log) {
    return WindowTest::child<QTableView>(log, "lisData");
}

QCheckBox* showDeleted(QWidget* log) {
    return WindowTest::child<QCheckBox>(log, "chkShowDeleted");
}

// Column 0 holds the bill number, so this gives the listing's bill numbers in display order.
QStringList listed(QWidget* log) {
    return columnTexts(list(log)->model(), 0);
}

// The listed bills that show as deleted.
QStringList struckOut(QWidget* log) {
    // Deleted rows are recognised through DeletedRole on column 0 rather than by their text.
    QAbstractItemModel* model = list(log)->model();
    QStringList found;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(BillListModel::DeletedRole).toBool())
            found << model->index(row, 0).data().toString();
    }
    return found;
}

// Which of Edit, Delete, History and Restore are enabled, e.g. "Edit Delete History".
QString actions(QWidget* log) {
    QStringList enabled;
    // Names lose their cmd prefix through mid(3); with nothing enabled the result is an empty
    // string.
    for (const char* name : {"cmdEdit", "cmdDelete", "cmdHistory", "cmdRestore"}) {
        if (button(log, name)->isEnabled())
            enabled << QString::fromLatin1(name).mid(3);
    }
    return enabled.join(QLatin1Char(' '));
}

frmLog* openLog(Database& db, const Session& session) {
    auto* log = new frmLog(db, session, ShopSettings{});
    log->show();
    log->activateWindow();
    // A window that never becomes active is reported as a warning, not as a failure.
    if (!QTest::qWaitForWindowActive(log))
        qWarning("the log window did not become active");
    return log;
}

// Picks the row showing `billNo` and deletes it, answering Yes.
void deleteBill(QWidget* log, ScriptedMessageBoxes& boxes, const QString& billNo) {
    // The row is found by bill number in the current listing, since positions shift once bills are
    // hidden or shown.
    pickRow(list(log), int(listed(log).indexOf(billNo)));
    // The answer is queued before the click because the confirmation appears while the click is
    // being handled.
    boxes.answerNext(Answer::Yes);
    click(log, "cmdDelete");
}

QStringList trail(Database& db, qint64 billNo) {
    QStringList rows;
    // One entry per audit row, in the order history returns them, as Action|ChangedBy|ChangedAt.
    for (const BillAuditRow& r : billaudit::history(db, billNo))
        rows << QStringList{r.Action, r.ChangedBy, r.ChangedAt}.join(QLatin1Char('|'));
    return rows;
}
} // namespace

class DeletedBillsTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        // init runs before each test; the fixture's cashier must be kCashier, since deletions are
        // expected under maria.
        QCOMPARE(cashierSession(db()), kCashier);
        addSearchBills(db());
        // Six day-total bills give the totals non-zero values, so comparing them before and after
        // a delete has something to compare.
        for (int i = 0; i < 6; ++i)
            daytotals::addBill(db(),
                               {timetext::shortDateText(kToday), 1, 90, 9, 81, 0, 81, 4.05, 76.95});
    }

    void onlyTheAdministratorSeesTheDeletedBillControls_data() {
        QTest::addColumn<Session>("session");
        QTest::newRow("cashier") << kCashier;
        QTest::newRow("administrator") << kAdmin;
    }
    void onlyTheAdministratorSeesTheDeletedBillControls() {
        QFETCH(Session, session);
        frmLog* log = openLog(db(), session);
        // The show-deleted box, History and Restore are visible only to an administrator.
        for (QWidget* control : {static_cast<QWidget*>(showDeleted(log)),
                                 static_cast<QWidget*>(button(log, "cmdHistory")),
                                 static_cast<QWidget*>(button(log, "cmdRestore"))})
            QCOMPARE(control->isVisible(), session.isAdministrator);
        QCOMPARE(showDeleted(log)->text(), QStringLiteral("Show deleted &bills"));
        QVERIFY(!showDeleted(log)->isChecked());
        // Row 0 is a live bill: both roles may edit and delete it, but only the administrator gets
        // History enabled.
        pickRow(list(log), 0);
        QCOMPARE(actions(log), session.isAdministrator ? QStringLiteral("Edit Delete History")
                                                       : QStringLiteral("Edit Delete"));
    }

    // A deletion is recorded under the cashier and leaves the day's totals as they were; the
    // bill is gone from the cashier's listing, its searches and counts.
    void aDeletedBillLeavesTheCashiersLog() {
        FixedClock clock(kNow);
        const QStringList totals = dayTotalsOf(db(), kToday);
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db(), kCashier);
        deleteBill(log, boxes, "3");
        QCOMPARE(listed(log), QStringList({"1", "2", "4", "5", "6"}));
        QCOMPARE(list(log)->model()->rowCount(), 5);
        // No row is struck out: the cashier's listing drops deleted bills rather than marking
        // them.
        QVERIFY(struckOut(log).isEmpty());
        QCOMPARE(trail(db(), 3), QStringList{"Delete|maria|2024-03-01 14:05:09"});
        // Deleting leaves the day totals as they were.
        QCOMPARE(dayTotalsOf(db(), kToday), totals);
        auto* customer = child<QLineEdit>(log, "txtCustomer");
        customer->setText(QStringLiteral("O'Neil"));
        click(log, "cmdCustomer");
        // Bill 3 also matches O'Neil, as the administrator's search later shows, yet the cashier's
        // search finds only bill 5.
        QCOMPARE(listed(log), QStringList{"5"});
    }

    void theAdministratorShowsAndRestoresADeletedBill() {
        FixedClock clock(kNow);
        const QStringList totals = dayTotalsOf(db(), kToday);
        // A snapshot of bill 3 before deletion, compared after the restore.
        const QStringList bill3 = fieldsOf(*bills::find(db(), 3));
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db(), kAdmin);
        deleteBill(log, boxes, "3");
        QCOMPARE(listed(log), QStringList({"1", "2", "4", "5", "6"}));

        // Checking the box lists bill 3 again, in number order, marked as deleted.
        showDeleted(log)->click();
        QCOMPARE(listed(log), QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(struckOut(log), QStringList{"3"});
        // No row is selected after the listing changes, so no action is enabled.
        QCOMPARE(actions(log), QString());
        pickRow(list(log), 2);
        // Row 2 is the deleted bill 3, so only History and Restore apply.
        QCOMPARE(actions(log), QStringLiteral("History Restore"));
        pickRow(list(log), 1);
        QCOMPARE(actions(log), QStringLiteral("Edit Delete History"));
        // Searches take the deleted bills in too.
        auto* customer = child<QLineEdit>(log, "txtCustomer");
        customer->setText(QStringLiteral("O'Neil"));
        click(log, "cmdCustomer");
        QCOMPARE(listed(log), QStringList({"3", "5"}));
        QCOMPARE(struckOut(log), QStringList{"3"});

        // The search left bills 3 and 5, so row 0 is bill 3.
        pickRow(list(log), 0);
        click(log, "cmdRestore");
        // Restore asks nothing; the one box shown is the earlier delete confirmation.
        QVERIFY(boxes.shown.size() == 1);
        QCOMPARE(fieldsOf(*bills::find(db(), 3)), bill3);
        QVERIFY(struckOut(log).isEmpty());
        // The search result stays listed after the restore, with bill 3 no longer struck out.
        QCOMPARE(listed(log), QStringList({"3", "5"}));
        QCOMPARE(actions(log), QString());
        QCOMPARE(dayTotalsOf(db(), kToday), totals);
        QCOMPARE(trail(db(), 3), QStringList({"Delete|admin|2024-03-01 14:05:09",
                                              "Restore|admin|2024-03-01 14:05:09"}));
        showDeleted(log)->click();
        // With the box cleared again, View All lists all six bills, bill 3 now live.
        click(log, "cmdViewAll");
        QCOMPARE(listed(log), QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void theHistoryWindowListsWhatWasDone() {
        FixedClock clock(kNow);
        BillRecord edited = *bills::find(db(), 4);
        edited.Cash = 250;
        edited.CustomerName = QStringLiteral("D'Arcy");
        // The edit is made as the cashier, so the history shows two different users.
        QCOMPARE(billchanges::edit(db(), edited, kCashier, kNow), billchanges::Outcome::Done);
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db(), kAdmin);
        deleteBill(log, boxes, "4");
        showDeleted(log)->click();
        // With deleted bills shown, row 3 is bill 4.
        pickRow(list(log), 3);
        click(log, "cmdHistory");

        frmBillHistory* history = visibleWindow<frmBillHistory>();
        QVERIFY(history);
        QCOMPARE(history->windowTitle(), QStringLiteral("Quillmere - Bill History - Bill No : 4"));
        auto* lines = child<QTableWidget>(history, "lisHistory");
        QStringList headers;
        for (int column = 0; column < lines->columnCount(); ++column)
            headers << lines->horizontalHeaderItem(column)->text();
        QCOMPARE(headers, QStringList({"When", "Who", "What", "Field", "Old Value", "New Value"}));
        QStringList rows;
        for (int row = 0; row < lines->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < lines->columnCount(); ++column)
                cells << lines->item(row, column)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        const QString when = QStringLiteral("3/1/24 2:05:09 PM");
        // The edit gives one row per changed field, Customer Name before Cash, followed by one
        // Deleted row with the field and values left empty.
        QCOMPARE(rows,
                 QStringList({when + "|maria|Edited|Customer Name|CASH|D'Arcy",
                              when + "|maria|Edited|Cash|100|250", when + "|admin|Deleted|||"}));
        // Opening the history showed no further message box.
        QVERIFY(boxes.shown.size() == 1);
        click(history, "cmdClose");
    }

    // The log beside the desk audits under the user's new name once the account is renamed.
    void aRenamedUserIsAuditedUnderTheNewName() {
        FixedClock clock(kNow);
        frmQuillmere desk(db(), ShopSettings{});
        desk.showLoggedIn(kCashier);
        // The desk hands out the log as a plain QWidget, which the test deletes itself at the end.
        QWidget* log = ChildWindows::transactionLog(db(), desk);
        log->show();
        QCOMPARE(users::rename(db(), kCashier.userName, QStringLiteral("mary")),
                 users::WriteResult::Done);
        // The desk is told the new name, and the deletion below must be audited under it rather
        // than under the name the log opened with.
        desk.renameCashier(QStringLiteral("mary"));
        ScriptedMessageBoxes boxes;
        deleteBill(log, boxes, "2");
        QCOMPARE(trail(db(), 2), QStringList{"Delete|mary|2024-03-01 14:05:09"});
        delete log;
    }
};

QTEST_MAIN(DeletedBillsTest)
#include "tst_deletedbills.moc"

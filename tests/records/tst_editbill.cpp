/*
 * Drives the bill-editing window end to end. Before each test, five bills, their day totals and
 * the bill counter are seeded. The test then opens the log, searches it down to bill 57, picks
 * that row and presses Edit, and works on the editor that opens. Scripted message boxes answer
 * each question in place of the user and record every box shown, so a test can check both the
 * question asked and what was stored. Bills are read back as lists of field texts and compared
 * with copies taken beforehand, which shows what an action leaves untouched. Deferred deletes are
 * flushed before checking whether the editor closed.
 */
#include "billing/TimeText.h"
#include "records/BillEdit.h"
#include "records/frmEditBill.h"
#include "records/frmLog.h"
#include "store/BillAudit.h"
#include "store/BillBatch.h"
#include "store/Bills.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/DayTotals.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// One fixed day for every seeded bill and totals row, so the totals for that day can be read back
// with dayTotalsOf and compared before and after an edit.
const QDate kToday(2024, 3, 1);
// The exact wording the editor must show before it stores anything; the Yes, No and Cancel tests
// all compare the box text against it.
const QString kQuestion = QStringLiteral("Are you sure you want to update this bill? (Warning! "
                                         "Brackwell Quillmere system is not responsible for this "
                                         "edit.)");

// Lookups by object name, so the tests name widgets exactly as the windows do.
QPushButton* button(QWidget* window, const char* name) {
    return WindowTest::child<QPushButton>(window, name);
}

void click(QWidget* window, const char* name) {
    QTest::mouseClick(button(window, name), Qt::LeftButton);
}

QLineEdit* field(QWidget* window, const QString& name) {
    return WindowTest::child<QLineEdit>(window, name);
}

QTableView* list(QWidget* log) {
    return WindowTest::child<QTableView>(log, "lisData");
}

// Runs the DeferredDelete events still queued for all objects, so a window closed through
// deleteLater is actually destroyed and its QPointer reads null; without this a closed editor
// would still look alive.
void deleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Bills 55..59 (57 with its own values), today's totals holding them, the counter at 59.
void addEditBills(Database& db) {
    // Builds the rows from sampleBill with numbers 55+i for i from 0 to 4; only bill 57 gets its
    // own customer, cash, balance and reference, so a customer search finds it alone and stored
    // edits can be told apart from the other bills.
    billbatch::insert(db, 5, [](qint64 i, BillRecord& r) {
        r = sampleBill(55 + i, kToday);
        if (r.BillNo == 57) {
            r.CustomerName = QStringLiteral("O'Neil");
            r.Cash = 80;
            r.Balance = 3.05;
            r.Reference = QStringLiteral("table 4");
        }
    });
    // One totals row per seeded bill, all on today's short date text; the update tests check that
    // these rows are left exactly as they were.
    for (int i = 0; i < 5; ++i)
        daytotals::addBill(db, {timetext::shortDateText(kToday), 1, 90, 9, 81, 0, 81, 4.05, 76.95});
    // The counter is set to the highest seeded number, and the update test checks that an edit
    // leaves it at 59.
    counters::setBillNo(db, 59);
}

// What editFromLog returns: the log is created by the helper and kept as a plain pointer, while
// the editor is held through a QPointer so it reads null once the window is deleted.
struct OpenEditor {
    frmLog* log = nullptr;
    QPointer<frmEditBill> editor;
};

// The log searched for O'Neil (only bill 57), the row picked and Edit pressed.
OpenEditor editFromLog(Database& db) {
    OpenEditor open;
    open.log = new frmLog(db, cashierSession(db), ShopSettings{});
    open.log->show();
    auto* customer = field(open.log, QStringLiteral("txtCustomer"));
    QTest::keyClicks(customer, QStringLiteral("O'Neil"));
    click(open.log, "cmdCustomer");
    pickRow(list(open.log), 0);
    click(open.log, "cmdEdit");
    // The editor is found among the top-level widgets rather than through the log. If Edit opened
    // nothing, editor stays null and each test's QVERIFY fails.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<frmEditBill*>(w))
            open.editor = editor;
    }
    // Keystroke tests need the editor to be the active window; if it does not become active, this
    // only warns, and the test's own checks report what then goes wrong.
    if (open.editor) {
        open.editor->activateWindow();
        if (!QTest::qWaitForWindowActive(open.editor))
            qWarning("the editing window did not become active");
    }
    return open;
}

// Edit and Delete are expected to switch together; a broken pairing yields "mixed", so it shows up
// as its own value in a comparison. For example, both enabled gives "on".
QString editDelete(QWidget* log) {
    const bool edit = button(log, "cmdEdit")->isEnabled();
    if (edit != button(log, "cmdDelete")->isEnabled())
        return QStringLiteral("mixed");
    return edit ? QStringLiteral("on") : QStringLiteral("off");
}
} // namespace

// Each slot starts from the bills seeded in init. bill() reads a stored bill as its field texts in
// stored order, where Balance comes before Reference, unlike the window order.
class EditBillTest : public WindowTest {
    Q_OBJECT

    QStringList bill(qint64 number) { return fieldsOf(*bills::find(db(), number)); }

private slots:
    void init() { addEditBills(db()); }

    // The editor opened from the log must show bill 57's stored values, one text per field in
    // kFields order, and must keep its bill number fixed.
    void showsTheHandedOverBill() {
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        QCOMPARE(open.editor->objectName(), QStringLiteral("frmEditBill"));
        QCOMPARE(open.editor->windowTitle(), QStringLiteral("Edit Bill - Bill No : 57"));
        // Window order: Reference stands before Balance.
        const QStringList expected = {
            "57", "admin",      "O'Neil",      "3/1/24", "10:30:00 AM", "PC01",    "Standard",
            "60", "9:00:00 AM", "10:30:00 AM", "01:30",  "90",          "9",       "81",
            "0",  "81",         "4.05",        "76.95",  "80",          "table 4", "3.05"};
        // The loop compares field by field in kFields order, so expected must hold one text per
        // field in the window's order.
        for (int f = 0; f < billedit::FieldCount; ++f)
            QCOMPARE(field(open.editor, QLatin1String(billedit::kFields[f].objectName))->text(),
                     expected[f]);

        // The bill number field is read-only: typing a 9 into it leaves "57", and the title built
        // from the number stays the same.
        auto* billNo = field(open.editor, "txtBillNo");
        QVERIFY(billNo->isReadOnly());
        billNo->setFocus();
        QTest::keyClicks(billNo, QStringLiteral("9"));
        QCOMPARE(billNo->text(), QStringLiteral("57"));
        QCOMPARE(open.editor->windowTitle(), QStringLiteral("Edit Bill - Bill No : 57"));
    }

    // Answering Yes stores the edited texts of bill 57 alone; the neighbouring bills, the day
    // totals and the counter are compared with copies taken before the edit.
    void updateAnsweredYesStoresOnlyThatBill() {
        const QStringList totals = dayTotalsOf(db(), kToday);
        const QStringList before56 = bill(56), before58 = bill(58);
        QStringList expected = bill(57);
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::Yes);
        auto* cash = field(open.editor, "txtCash");
        // Selecting all before typing replaces the old "80" rather than appending to it, so the
        // field holds "250".
        cash->selectAll();
        QTest::keyClicks(cash, QStringLiteral("250"));
        field(open.editor, "txtCharge")->setText(QStringLiteral("12.5"));
        field(open.editor, "txtCustomerName")->setText(QStringLiteral("D'Arcy"));
        click(open.editor, "cmdUpdate");

        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().text, kQuestion);
        QCOMPARE(boxes.last().buttons, Buttons::YesNoCancel);
        // Nothing is recomputed: the balance and total keep their texts.
        expected[18] = QStringLiteral("250");
        expected[11] = QStringLiteral("12.5");
        expected[2] = QStringLiteral("D'Arcy");
        QCOMPARE(bill(57), expected);
        QCOMPARE(bill(56), before56);
        QCOMPARE(bill(58), before58);
        // The totals stay equal even though the bill's charge changed, so storing an edit does not
        // feed into the day's totals.
        QCOMPARE(dayTotalsOf(db(), kToday), totals);
        QCOMPARE(counters::load(db())->BillNo, qint64(59));

        // After Yes the editor has deleted itself, and the log is enabled again with nothing
        // selected, so Edit and Delete are off.
        deleteLaterNow();
        QVERIFY(!open.editor);
        QVERIFY(open.log->isEnabled());
        QCOMPARE(editDelete(open.log), QStringLiteral("off"));
        // The search is dropped: the full list, with the new cash of bill 57.
        QCOMPARE(columnTexts(list(open.log)->model(), 0),
                 QStringList({"55", "56", "57", "58", "59"}));
        // Row 2, column 18 is bill 57's cash, showing that the list was reloaded from the store
        // after the edit.
        QCOMPARE(list(open.log)->model()->index(2, 18).data().toString(), QStringLiteral("250"));
        // Refresh still gives all five rows, because the earlier customer search is no longer
        // applied.
        click(open.log, "cmdRefresh");
        QCOMPARE(columnTexts(list(open.log)->model(), 0).size(), 5);
    }

    // Stored under the session's user and the clock's moment, one row per changed field; a store
    // that changes nothing records nothing and closes as a stored edit does.
    void aStoredEditIsAuditedUnderTheSession_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("two fields changed") << true;
        QTest::newRow("nothing changed") << false;
    }
    // The fixed clock makes every audit row carry 14:05:09 on kToday. Each row is joined with '|'
    // so the whole history compares as a single list, in the order history returns it.
    void aStoredEditIsAuditedUnderTheSession() {
        QFETCH(bool, changed);
        FixedClock clock(QDateTime(kToday, QTime(14, 5, 9)));
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::Yes);
        // In the unchanged row, Update is still pressed and answered Yes, yet the audit history
        // must stay empty.
        if (changed) {
            field(open.editor, "txtCash")->setText(QStringLiteral("250"));
            field(open.editor, "txtReference")->setText(QStringLiteral("table 5"));
        }
        click(open.editor, "cmdUpdate");
        QStringList rows;
        for (const BillAuditRow& r : billaudit::history(db(), 57))
            rows << QStringList{r.ChangedBy, r.ChangedAt, r.Action, r.Field, r.OldValue, r.NewValue}
                        .join(QLatin1Char('|'));
        // Each changed field gives one Edit row holding its old and new text: Cash goes from 80 to
        // 250, and Reference goes from table 4 to table 5.
        QCOMPARE(rows, changed ? QStringList({"maria|2024-03-01 14:05:09|Edit|Cash|80|250",
                                              "maria|2024-03-01 14:05:09|Edit|Reference|table "
                                              "4|table 5"})
                               : QStringList{});
        QCOMPARE(boxes.shown.size(), 1);
        deleteLaterNow();
        QVERIFY(!open.editor);
        QCOMPARE(editDelete(open.log), QStringLiteral("off"));
    }

    // Answering No closes the editor and stores nothing, not even the cleared Total. The log keeps
    // its search result and selection, so Edit and Delete stay on.
    void updateAnsweredNoClosesWithoutStoring() {
        const QStringList before = bill(57);
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::No);
        field(open.editor, "txtCash")->setText(QStringLiteral("999"));
        field(open.editor, "txtTotal")->clear();
        click(open.editor, "cmdUpdate");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().text, kQuestion);
        QCOMPARE(bill(57), before);
        deleteLaterNow();
        QVERIFY(!open.editor);
        QVERIFY(open.log->isEnabled());
        QCOMPARE(editDelete(open.log), QStringLiteral("on"));
        QCOMPARE(columnTexts(list(open.log)->model(), 0), QStringList{"57"});
    }

    // Enter in a field asks as Update does; Enter on the question is Cancel.
    void updateAnsweredCancelKeepsTheWindowAsTyped_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Update, then Cancel") << false;
        QTest::newRow("Enter in a field, then Enter") << true;
    }
    // Cancel keeps the editor open with the typed texts, and the log stays disabled while the
    // editor is still open.
    void updateAnsweredCancelKeepsTheWindowAsTyped() {
        QFETCH(bool, byEnter);
        const QStringList before = bill(57);
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        // In the Enter row the question is answered by pressing Enter, which must pick the default
        // button.
        boxes.answerNext(byEnter ? ScriptedMessageBoxes::Enter : Answer::Cancel);
        field(open.editor, "txtCash")->setText(QStringLiteral("999"));
        field(open.editor, "txtReference")->clear();
        if (byEnter) {
            // Return with focus in a field must raise the same question that the Update button
            // does.
            field(open.editor, "txtCash")->setFocus();
            pressKey(open.editor, Qt::Key_Return);
        } else {
            click(open.editor, "cmdUpdate");
        }
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().text, kQuestion);
        // Cancel is the default button, which is why Enter on the question cancels.
        QCOMPARE(boxes.last().defaultButton, Answer::Cancel);
        QCOMPARE(bill(57), before);
        // Flushing deferred deletes here shows that the editor was not scheduled for deletion.
        deleteLaterNow();
        QVERIFY(open.editor);
        QVERIFY(open.editor->isVisible());
        QCOMPARE(field(open.editor, "txtCash")->text(), QStringLiteral("999"));
        QCOMPARE(field(open.editor, "txtReference")->text(), QString());
        QVERIFY(!open.log->isEnabled());
    }

    void cancelOrEscapeClosesWithoutStoring_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape in a field") << true;
    }
    // Cancel and Escape both close the editor without asking anything and without storing the
    // typed 999.
    void cancelOrEscapeClosesWithoutStoring() {
        QFETCH(bool, escape);
        const QStringList before = bill(57);
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        auto* cash = field(open.editor, "txtCash");
        // Focus is put in the field so that, in the Escape row, the key arrives where a user would
        // be typing.
        cash->setFocus();
        cash->setText(QStringLiteral("999"));
        if (escape)
            pressKey(open.editor, Qt::Key_Escape);
        else
            click(open.editor, "cmdCancel");
        deleteLaterNow();
        QVERIFY(!open.editor);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(bill(57), before);
        QVERIFY(open.log->isEnabled());
        QCOMPARE(editDelete(open.log), QStringLiteral("on"));
    }

    // Every field except the bill number is cleared and then stored, and each takes its default. A
    // Package of two blanks is not empty, so it is stored as it stands.
    void emptyFieldsAreStoredAndShownWithTheirDefaults() {
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        // Starts at 1 because field 0 is the read-only bill number, which must stay 57.
        for (int f = 1; f < billedit::FieldCount; ++f)
            field(open.editor, QLatin1String(billedit::kFields[f].objectName))->clear();
        field(open.editor, "txtPackage")->setText(QStringLiteral("  "));
        QStringList shownAtStore;
        // The texts are read while billUpdated is being emitted, so they are the ones in the
        // window when the store happens, with defaults already filled in.
        connect(open.editor, &frmEditBill::billUpdated, this, [&] {
            for (int f = 0; f < billedit::FieldCount; ++f)
                shownAtStore
                    << field(open.editor, QLatin1String(billedit::kFields[f].objectName))->text();
        });
        click(open.editor, "cmdUpdate");

        const QStringList stored = bill(57);
        // Empty fields store their defaults: CASH for the customer, (None) for the other text
        // fields and 0 for amounts.
        QCOMPARE(stored,
                 QStringList({"57", "(None)", "CASH",   "(None)", "(None)", "(None)", "  ",
                              "0",  "(None)", "(None)", "(None)", "0",      "0",      "0",
                              "0",  "0",      "0",      "0",      "0",      "0",      "(None)"}));
        // In the window's order Reference stands before Balance.
        QCOMPARE(shownAtStore,
                 QStringList({"57", "(None)", "CASH",   "(None)", "(None)", "(None)", "  ",
                              "0",  "(None)", "(None)", "(None)", "0",      "0",      "0",
                              "0",  "0",      "0",      "0",      "0",      "(None)", "0"}));
        // Only the question box was shown; empty fields raise no refusal.
        QCOMPARE(boxes.shown.size(), 1);
    }

    void anAmountThatIsNoNumberIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in cash") << "txtCash"
                                         << "abc"
                                         << "Invalid amount in \"Cash\"! Please enter a number.";
        QTest::newRow("number then letters in total")
            << "txtTotal"
            << "12abc"
            << "Invalid amount in \"Total\"! Please enter a number.";
        QTest::newRow("blanks in charge per hour")
            << "txtChargeH"
            << "   "
            << "Invalid amount in \"Charge (Per 1H)\"! Please enter a number.";
    }
    // A non-number in an amount field refuses the store. Two boxes are shown, the last being an
    // exclamation naming the field; focus moves to that field, nothing is stored, and the window
    // stays open with the bad text.
    void anAmountThatIsNoNumberIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QStringList before = bill(57);
        OpenEditor open = editFromLog(db());
        QVERIFY(open.editor);
        ScriptedMessageBoxes boxes;
        // A valid change made alongside the bad amount must not be stored either: the whole bill
        // is refused, not just the bad field.
        field(open.editor, "txtCustomerName")->setText(QStringLiteral("Changed"));
        field(open.editor, name)->setText(text);
        bool stored = false;
        connect(open.editor, &frmEditBill::billUpdated, this, [&] { stored = true; });
        click(open.editor, "cmdUpdate");

        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().buttons, Buttons::Ok);
        QCOMPARE(QApplication::focusWidget(), field(open.editor, name));
        QCOMPARE(bill(57), before);
        QVERIFY(!stored);
        deleteLaterNow();
        QVERIFY(open.editor);
        QVERIFY(open.editor->isVisible());
        QCOMPARE(field(open.editor, name)->text(), text);
    }
};

QTEST_MAIN(EditBillTest)
#include "tst_editbill.moc"

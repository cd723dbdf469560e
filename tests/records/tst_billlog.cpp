/*
 * Drives the bill log window through its widgets as a cashier would. The cases cover opening it,
 * searching with each filter, refreshing, picking, editing and deleting bills, keyboard and
 * scroll-bar moves over a large book, and resizing. Each case fills the per-test database, opens
 * the window through openLog, and reads the results back from the list view's model and from the
 * state of the Edit and Delete buttons. ScriptedMessageBoxes answers and records every message
 * box. Windows the log closes are checked through QPointer after deleteLaterNow has flushed the
 * deferred deletions.
 */
#include "billing/TimeText.h"
#include "records/BillListModel.h"
#include "records/frmEditBill.h"
#include "records/frmLog.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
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
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTime>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// This is the day whose totals the delete test records and then checks are unchanged.
const QDate kToday(2024, 3, 1);

// Finds a button by object name; the lookup goes through WindowTest::child.
QPushButton* button(QWidget* window, const char* name) {
    return WindowTest::child<QPushButton>(window, name);
}

void click(QWidget* window, const char* name) {
    QTest::mouseClick(button(window, name), Qt::LeftButton);
}

// lisData is the log's table view; every listing check reads its model.
QTableView* list(QWidget* log) {
    return WindowTest::child<QTableView>(log, "lisData");
}

// Column 0 holds the bill number, so this is the listing as bill numbers in row order.
QStringList listed(QWidget* log) {
    return columnTexts(list(log)->model(), 0);
}

// Edit and Delete always change together: "on", "off", or "mixed" when they do not.
QString editDelete(QWidget* log) {
    // Compares the two buttons' enabled states. A mismatch is reported as its own value, so a test
    // can never pass with only one button changed.
    const bool edit = button(log, "cmdEdit")->isEnabled();
    if (edit != button(log, "cmdDelete")->isEnabled())
        return QStringLiteral("mixed");
    return edit ? QStringLiteral("on") : QStringLiteral("off");
}
const QString kOn = QStringLiteral("on");
const QString kOff = QStringLiteral("off");

frmLog* openLog(Database& db) {
    // The window is opened with a cashier session and default shop settings, and it has no parent.
    auto* log = new frmLog(db, cashierSession(db), ShopSettings{});
    log->show();
    log->activateWindow();
    // Focus checks need the active window; a window that never activates fails them.
    if (!QTest::qWaitForWindowActive(log))
        qWarning("the log window did not become active");
    return log;
}

// The field is cleared first so that text typed by an earlier search does not run into the new
// value.
void search(QWidget* log, const char* input, const char* searchButton, const QString& value) {
    auto* field = WindowTest::child<QLineEdit>(log, input);
    field->clear();
    QTest::keyClicks(field, value);
    click(log, searchButton);
}

// deleteLater only posts a DeferredDelete event. Sending the posted events now destroys the closed
// window, so a QPointer to it reads null without going back to the event loop.
void deleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class BillLogTest : public WindowTest {
    Q_OBJECT
private slots:
    // Each of the 21 columns must be at least 1000 twips wide and wider than its header text.
    // Headers are left-aligned, and both sorting and header clicks are off.
    void opensWithTheColumnsAndNoBills() {
        frmLog* log = openLog(db());
        QCOMPARE(log->objectName(), QStringLiteral("frmLog"));
        QCOMPARE(log->windowTitle(), QStringLiteral("Quillmere - Bill Data"));
        QCOMPARE(child<QGroupBox>(log, "grpFilter")->title(), QStringLiteral("Filter Details"));
        QTableView* view = list(log);
        QCOMPARE(view->model()->rowCount(), 0);
        const QStringList headers = {
            "Bill No",     "Cashier",  "Customer Name",     "Bill Date",      "Bill Time",
            "Computer No", "Package",  "Charge (Per Hour)", "Strat Time",     "End Time",
            "Usage Time",  "Charge",   "Package Discount",  "Package Charge", "Other Purchases",
            "Total",       "Discount", "Sub Total",         "Cash",           "Balance",
            "Reference"};
        QCOMPARE(view->model()->columnCount(), 21);
        const QFontMetrics headerFont(view->horizontalHeader()->font());
        for (int column = 0; column < 21; ++column) {
            QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
            const int width = view->horizontalHeader()->sectionSize(column);
            QVERIFY(width >= twipsX(log, 1000));
            QVERIFY2(width > headerFont.horizontalAdvance(headers[column]),
                     qPrintable(headers[column]));
        }
        QCOMPARE(view->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        // A whole date and a whole time of day fit their columns.
        const QFontMetrics cellFont(view->font());
        // The date column must fit a date with a two-digit day and month, and the three time
        // columns must fit 22:58:58 as the app writes it and as twelve-hour text.
        QVERIFY(view->horizontalHeader()->sectionSize(3) >
                cellFont.horizontalAdvance(timetext::shortDateText(QDate(2028, 12, 28))));
        for (int column : {4, 8, 9}) {
            const int width = view->horizontalHeader()->sectionSize(column);
            QVERIFY(width > cellFont.horizontalAdvance(timetext::timeOfDayText(QTime(22, 58, 58))));
            QVERIFY(width > cellFont.horizontalAdvance(QStringLiteral("10:58:58 PM")));
        }
        QVERIFY(!view->isSortingEnabled());
        QVERIFY(!view->horizontalHeader()->sectionsClickable());
        QCOMPARE(editDelete(log), kOff);
        // The captions carry & mnemonics. The six search buttons all read ">".
        const QStringList captions = {"&View All", "&Refresh", "&Edit", "&Delete", "&Cancel"};
        const char* names[] = {"cmdViewAll", "cmdRefresh", "cmdEdit", "cmdDelete", "cmdCancel"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(button(log, names[i])->text(), captions[i]);
        for (const char* search :
             {"cmdBillNo", "cmdCashier", "cmdCustomer", "cmdDate", "cmdComputer", "cmdPackage"})
            QCOMPARE(button(log, search)->text(), QStringLiteral(">"));
    }

    void listsEveryBillInBillNoOrderAsStored() {
        // Bills are stored in the order 3, 1, 2 but must be listed 1, 2, 3.
        const qint64 order[] = {3, 1, 2};
        billbatch::insert(db(), 3, [&](qint64 i, BillRecord& r) {
            r = sampleBill(order[i]);
            r.ChargeH = 75.5;
            r.Charge = 113.25;
            r.StartTime = QStringLiteral("9:15:00 AM");
            r.Cashier = QString();
        });
        frmLog* log = openLog(db());
        QCOMPARE(listed(log), QStringList({"1", "2", "3"}));
        QAbstractItemModel* model = list(log)->model();
        // Row 1 is bill 2. A charge of 75.5 shows without trailing zeros, the start time shows as
        // the stored text, and an empty cashier shows as an empty cell.
        QCOMPARE(model->index(1, 7).data().toString(), QStringLiteral("75.5"));
        QCOMPARE(model->index(1, 8).data().toString(), QStringLiteral("9:15:00 AM"));
        QCOMPARE(model->index(1, 11).data().toString(), QStringLiteral("113.25"));
        QCOMPARE(model->index(1, 1).data().toString(), QString());
        QCOMPARE(model->index(1, 16).data().toString(), QStringLiteral("4.05"));
        QCOMPARE(model->index(1, 20).data().toString(), QStringLiteral("(None)"));
    }

    // The values match the store's search cases: whole values, quotes, letters after a bill
    // number, an empty customer and text holding SQL words.
    void searchesFindTheWholeValue_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("searchButton");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bill no") << "txtBillNo"
                                 << "cmdBillNo"
                                 << "5" << QStringList{"5"};
        QTest::newRow("bill no without a bill") << "txtBillNo"
                                                << "cmdBillNo"
                                                << "99" << QStringList{};
        QTest::newRow("bill no quote") << "txtBillNo"
                                       << "cmdBillNo"
                                       << "5'" << QStringList{};
        QTest::newRow("bill no letters") << "txtBillNo"
                                         << "cmdBillNo"
                                         << "abc" << QStringList{};
        QTest::newRow("cashier") << "txtCashier"
                                 << "cmdCashier"
                                 << "O'Brien" << QStringList{"2"};
        QTest::newRow("customer") << "txtCustomer"
                                  << "cmdCustomer"
                                  << "O'Neil" << QStringList{"3", "5"};
        QTest::newRow("customer empty") << "txtCustomer"
                                        << "cmdCustomer"
                                        << "" << QStringList{};
        QTest::newRow("computer") << "txtComputer"
                                  << "cmdComputer"
                                  << "PC'7" << QStringList{"4"};
        QTest::newRow("package") << "txtPackage"
                                 << "cmdPackage"
                                 << "Night 'n' Day" << QStringList{"5"};
        QTest::newRow("package injected") << "txtPackage"
                                          << "cmdPackage"
                                          << "x' OR '1'='1" << QStringList{};
    }
    void searchesFindTheWholeValue() {
        QFETCH(QString, input);
        QFETCH(QString, searchButton);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        addSearchBills(db());
        // The boxes are set up before the window opens so that any box is recorded; no search may
        // show one.
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db());
        const QStringList all = {"1", "2", "3", "4", "5", "6"};
        QCOMPARE(listed(log), all);
        search(log, qPrintable(input), qPrintable(searchButton), value);
        QCOMPARE(listed(log), expected);
        QVERIFY(boxes.shown.isEmpty());
        click(log, "cmdViewAll");
        QCOMPARE(listed(log), QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void dateSearchFindsThePickedDay() {
        addSearchBills(db());
        // FixedClock makes the current day 2024-03-02, so the date picker opens on it and the
        // first search finds only bill 4.
        FixedClock clock(QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
        frmLog* log = openLog(db());
        auto* picker = child<QDateEdit>(log, "dtpDate");
        QCOMPARE(picker->date(), QDate(2024, 3, 2));
        click(log, "cmdDate");
        QCOMPARE(listed(log), QStringList{"4"});
        picker->setDate(QDate(2024, 3, 1));
        click(log, "cmdDate");
        QCOMPARE(listed(log), QStringList({"1", "2", "3", "5", "6"}));
        picker->setDate(QDate(2024, 3, 3));
        click(log, "cmdDate");
        QCOMPARE(listed(log), QStringList{});
    }

    void refreshRepeatsTheLastSearch() {
        addSearchBills(db());
        frmLog* log = openLog(db());
        search(log, "txtCashier", "cmdCashier", "O'Brien");
        // Picking a row turns Edit and Delete on; the refresh below turns them off again.
        pickRow(list(log), 0);
        QCOMPARE(editDelete(log), kOn);

        // Another connection stores a bill and runs other queries meanwhile.
        auto other = shop().open();
        BillRecord more = sampleBill(7);
        more.Cashier = QStringLiteral("o'brien");
        bills::insert(*other, more);
        QVERIFY(bills::find(*other, 1));

        click(log, "cmdRefresh");
        QCOMPARE(listed(log), QStringList({"2", "7"}));
        QCOMPARE(editDelete(log), kOff);
    }

    // Event by event, as the cashier meets them.
    void editAndDeleteAvailability() {
        // A search after a row is picked keeps Edit and Delete on. View All and Refresh turn them
        // off. A declined delete leaves them on, while a completed delete and billUpdated turn
        // them off. The only two boxes are the two delete questions.
        addSearchBills(db());
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db());
        QCOMPARE(editDelete(log), kOff);
        search(log, "txtCustomer", "cmdCustomer", "O'Neil");
        QCOMPARE(editDelete(log), kOff);
        pickRow(list(log), 1);
        QCOMPARE(editDelete(log), kOn);
        search(log, "txtPackage", "cmdPackage", "Standard");
        QCOMPARE(editDelete(log), kOn);
        click(log, "cmdViewAll");
        QCOMPARE(editDelete(log), kOff);
        pickRow(list(log), 0);
        QCOMPARE(editDelete(log), kOn);
        click(log, "cmdRefresh");
        QCOMPARE(editDelete(log), kOff);
        pickRow(list(log), 0);
        boxes.answerNext(Answer::No);
        click(log, "cmdDelete");
        QCOMPARE(editDelete(log), kOn);
        boxes.answerNext(Answer::Yes);
        click(log, "cmdDelete");
        QCOMPARE(editDelete(log), kOff);
        pickRow(list(log), 0);
        QCOMPARE(editDelete(log), kOn);
        log->billUpdated();
        QCOMPARE(editDelete(log), kOff);
        QCOMPARE(boxes.shown.size(), 2);
    }

    void deleteAsksThenDeletesOnlyThatBill_data() {
        // Pressing Enter on the box takes its default button, No, so the bill is kept.
        QTest::addColumn<ScriptedMessageBoxes::Reply>("answer");
        QTest::newRow("yes") << ScriptedMessageBoxes::Reply(Answer::Yes);
        QTest::newRow("no") << ScriptedMessageBoxes::Reply(Answer::No);
        QTest::newRow("Enter keeps it") << ScriptedMessageBoxes::Enter;
    }
    void deleteAsksThenDeletesOnlyThatBill() {
        QFETCH(ScriptedMessageBoxes::Reply, answer);
        const bool yes = answer == Answer::Yes;
        addSearchBills(db());
        // A day total for today and a counter of 6 are stored so the test can show that a deletion
        // leaves both as they were.
        daytotals::addBill(db(),
                           {timetext::shortDateText(kToday), 1, 90, 9, 81, 0, 81, 4.05, 76.95});
        counters::setBillNo(db(), 6);
        const QStringList totals = dayTotalsOf(db(), kToday);
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db());
        search(log, "txtCustomer", "cmdCustomer", "O'Neil");
        // Row 0 of the O'Neil listing is bill 3, the one that should go.
        pickRow(list(log), 0);
        boxes.answerNext(answer);
        click(log, "cmdDelete");

        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Are you sure you want to delete the selected bill?"));
        QCOMPARE(boxes.last().buttons, Buttons::YesNo);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QCOMPARE(bills::find(db(), 3).has_value(), !yes);
        for (qint64 other : {1, 2, 4, 5, 6})
            QVERIFY(bills::find(db(), other));
        // The reload repeats the search; the day's totals and the counter keep the bill.
        QCOMPARE(listed(log), yes ? QStringList{"5"} : QStringList({"3", "5"}));
        QCOMPARE(editDelete(log), yes ? kOff : kOn);
        QCOMPARE(dayTotalsOf(db(), kToday), totals);
        QCOMPARE(counters::load(db())->BillNo, qint64(6));
        // Focus is back inside the log once the box has closed.
        QVERIFY(log->isAncestorOf(QApplication::focusWidget()));
    }

    // A reload after a search drops the selection while Edit and Delete stay enabled.
    void editAndDeleteWithoutASelectedRowDoNothing() {
        addSearchBills(db());
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db());
        // Picking a row before searching turns the buttons on; the search then reloads the listing
        // with no row selected.
        pickRow(list(log), 2);
        search(log, "txtCustomer", "cmdCustomer", "O'Neil");
        QCOMPARE(editDelete(log), kOn);
        QVERIFY(list(log)->selectionModel()->selectedRows().isEmpty());
        // With no selected row, Delete and Edit show no box, open no editor and leave the log
        // enabled with its listing unchanged.
        click(log, "cmdDelete");
        click(log, "cmdEdit");
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!visibleWindow<frmEditBill>());
        QVERIFY(log->isEnabled());
        QCOMPARE(columnTexts(list(log)->model(), 0), QStringList({"3", "5"}));
        click(log, "cmdViewAll");
        QCOMPARE(listed(log).size(), 6);
    }

    void editHandsTheBillOverAndWaitsForIt_data() {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("cancel button") << true;
        QTest::newRow("window closed") << false;
    }
    void editHandsTheBillOverAndWaitsForIt() {
        QFETCH(bool, byCancel);
        addSearchBills(db());
        frmLog* log = openLog(db());
        // Row 1 is bill 2, O'Brien's, which the editor must show.
        pickRow(list(log), 1);
        click(log, "cmdEdit");
        QPointer<frmEditBill> editor = visibleWindow<frmEditBill>();
        QVERIFY(editor);
        // While the editor is open, the log stays visible but is disabled.
        QVERIFY(!log->isEnabled());
        QVERIFY(log->isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Bill - Bill No : 2"));
        QCOMPARE(child<QLineEdit>(editor, "txtBillNo")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(editor, "txtCashier")->text(), QStringLiteral("O'Brien"));
        if (byCancel)
            click(editor, "cmdCancel");
        else
            editor->close();
        // After the editor closes and is destroyed, the log is enabled again, lists all six bills
        // and has Edit and Delete on.
        deleteLaterNow();
        QVERIFY(!editor);
        QVERIFY(log->isEnabled());
        QCOMPARE(listed(log).size(), 6);
        QCOMPARE(editDelete(log), kOn);
    }

    void cancelClosesTheLog() {
        QPointer<frmLog> log = openLog(db());
        click(log, "cmdCancel");
        deleteLaterNow();
        QVERIFY(!log);
    }

    void theWindowSpringsBackToItsMinimumSize() {
        addSearchBills(db());
        frmLog* log = openLog(db());
        auto* filter = child<QGroupBox>(log, "grpFilter");
        const int filterHeight = filter->height();
        const QSize listBefore = list(log)->size();
        // This is the gap between the Cancel button's bottom-right corner and the window's.
        // Keeping it constant shows that Cancel is anchored to the corner as the window is
        // resized.
        const auto cornerGap = [log] {
            const QRect cancel = button(log, "cmdCancel")->geometry();
            return QSize(log->width() - cancel.right(), log->height() - cancel.bottom());
        };
        const QSize gapBefore = cornerGap();

        // A request for 100 by 100 is held at the minimum frame of 12840 by 8895 twips, which is
        // still smaller than the window opened at, so the list shrinks.
        log->resize(100, 100);
        QApplication::processEvents();
        QCOMPARE(log->frameGeometry().size(), QSize(twipsX(log, 12840), twipsY(log, 8895)));
        QVERIFY(list(log)->width() < listBefore.width());
        QVERIFY(list(log)->height() < listBefore.height());
        QCOMPARE(cornerGap(), gapBefore);

        // When the window grows, the list grows with it, the filter box keeps its height and
        // matches the list's width.
        log->resize(twipsX(log, 16000), twipsY(log, 11000));
        QApplication::processEvents();
        QVERIFY(list(log)->width() > listBefore.width());
        QVERIFY(list(log)->height() > listBefore.height());
        QCOMPARE(filter->height(), filterHeight);
        QCOMPARE(filter->width(), list(log)->width());
        QCOMPARE(cornerGap(), gapBefore);
    }

    // The end of a large book is one key press away, and what is selected there is what goes.
    void theLastBillIsReachedAndDeleted_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // End, with or without Ctrl, must select the last row, bring it into view and leave the
        // horizontal scroll at 0.
        QTest::newRow("ctrl+end") << int(Qt::Key_End) << int(Qt::ControlModifier);
        QTest::newRow("end") << int(Qt::Key_End) << int(Qt::NoModifier);
    }
    void theLastBillIsReachedAndDeleted() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        addSampleBills(db(), 3000);
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db());
        QTableView* view = list(log);
        QCOMPARE(view->model()->rowCount(), 3000);
        view->setFocus();
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 2999);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("3000"));
        QVERIFY(view->viewport()->rect().contains(view->visualRect(selected.first())));
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(editDelete(log), kOn);

        boxes.answerNext(Answer::Yes);
        click(log, "cmdDelete");
        QVERIFY(!bills::find(db(), 3000));
        QVERIFY(bills::find(db(), 2999));
        QCOMPARE(view->model()->rowCount(), 2999);
        // The cashier stays at the end of the book.
        QApplication::processEvents();
        // After the last bill is deleted, the view stays at the end: the row just above the
        // viewport's bottom is one of the last rows.
        QVERIFY(view->rowAt(view->viewport()->height() - 2) >= 2990);

        view->setFocus();
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view->selectionModel()->selectedRows().value(0).data().toString(),
                 QStringLiteral("2999"));
        // Home with the same modifiers brings the selection back to bill 1.
        QTest::keyClick(view, Qt::Key_Home, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view->selectionModel()->selectedRows().value(0).data().toString(),
                 QStringLiteral("1"));
    }

    // The scroll bar spans every bill from the start, so its end is the book's end.
    void theScrollBarReachesTheLastBill_data() {
        QTest::addColumn<bool>("dragged");
        QTest::newRow("scroll bar dragged") << true;
        QTest::newRow("scrollToBottom") << false;
    }
    void theScrollBarReachesTheLastBill() {
        QFETCH(bool, dragged);
        addSampleBills(db(), 3000);
        frmLog* log = openLog(db());
        QTableView* view = list(log);
        QScrollBar* bar = view->verticalScrollBar();
        QApplication::processEvents();
        // These are the rows that fit in the viewport. The scroll bar's maximum must leave room
        // for all 3000 bills from the moment the window opens.
        const int visibleRows = view->rowAt(view->viewport()->height() - 1) + 1;
        QVERIFY(visibleRows > 0);
        QVERIFY(bar->maximum() >= 3000 - visibleRows);
        if (dragged) {
            // Holding the slider down around setSliderPosition imitates a drag to the bottom; the
            // other row uses scrollToBottom.
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum());
            bar->setSliderDown(false);
        } else {
            view->scrollToBottom();
        }
        QApplication::processEvents();
        // A point just above the viewport's bottom edge must fall on row 2999, which is bill 3000.
        const int lastShown = view->rowAt(view->viewport()->height() - 2);
        QCOMPARE(lastShown, 2999);
        QCOMPARE(view->model()->index(lastShown, 0).data().toString(), QStringLiteral("3000"));
    }

    void enterInAFilterBoxSearches_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bill no") << "txtBillNo"
                                 << "5" << QStringList{"5"};
        QTest::newRow("cashier") << "txtCashier"
                                 << "O'Brien" << QStringList{"2"};
        QTest::newRow("customer") << "txtCustomer"
                                  << "O'Neil" << QStringList{"3", "5"};
        QTest::newRow("computer") << "txtComputer"
                                  << "PC'7" << QStringList{"4"};
        QTest::newRow("package") << "txtPackage"
                                 << "Night 'n' Day" << QStringList{"5"};
        QTest::newRow("date") << "dtpDate"
                              << "2024-03-02" << QStringList{"4"};
    }
    void enterInAFilterBoxSearches() {
        QFETCH(QString, input);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        addSearchBills(db());
        ScriptedMessageBoxes boxes;
        frmLog* log = openLog(db());
        // Text boxes are typed into; the date picker has its date set directly, since the test
        // gives the value as an ISO date.
        QWidget* field = child(log, input);
        field->setFocus();
        if (auto* picker = qobject_cast<QDateEdit*>(field))
            picker->setDate(QDate::fromString(value, Qt::ISODate));
        else
            QTest::keyClicks(field, value);
        // Both the Return key and the keypad Enter key run the search. The log stays open and no
        // box appears.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(listed(log), expected);
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(listed(log), expected);
        QVERIFY(log->isVisible());
        QVERIFY(boxes.shown.isEmpty());
    }

    void escapeClosesTheLogLikeCancel() {
        addSearchBills(db());
        QPointer<frmLog> log = openLog(db());
        auto* field = child<QLineEdit>(log, "txtCustomer");
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("O'Neil"));
        // Escape closes the log even while a filter box holds text, and the window is destroyed as
        // it is with Cancel.
        QTest::keyClick(field, Qt::Key_Escape);
        deleteLaterNow();
        QVERIFY(!log);
    }

    // A search or View All starts at the first bill and the left edge, bill number in view.
    void aNewListingShowsItsFirstBillNumber_data() {
        QTest::addColumn<QString>("searchButton");
        QTest::newRow("search") << "cmdCashier";
        QTest::newRow("view all") << "cmdViewAll";
    }
    void aNewListingShowsItsFirstBillNumber() {
        QFETCH(QString, searchButton);
        // The view is first scrolled to the bottom and to the far right, so the test can see both
        // positions reset by the new listing.
        addSampleBills(db(), 1000);
        frmLog* log = openLog(db());
        QTableView* view = list(log);
        QApplication::processEvents();
        view->scrollToBottom();
        QScrollBar* across = view->horizontalScrollBar();
        across->setValue(across->maximum());
        QVERIFY(across->value() > 0);
        QVERIFY(view->rowAt(0) > 0);
        // The search row expects the cashier "admin" to match all 1000 sample bills; View All
        // ignores the text.
        child<QLineEdit>(log, "txtCashier")->setText(QStringLiteral("admin"));
        click(log, qPrintable(searchButton));
        QApplication::processEvents();
        QCOMPARE(view->model()->rowCount(), 1000);
        QCOMPARE(across->value(), 0);
        QCOMPARE(view->rowAt(0), 0);
        QCOMPARE(view->columnViewportPosition(0), 0);
    }

    void theDeskOpensTheLogThroughItsSeam() {
        addSearchBills(db());
        // The desk is built on the same database. transactionLog must return a log with no parent
        // that deletes itself on close and already lists the six bills.
        frmQuillmere desk(db(), ShopSettings{});
        QWidget* window = ChildWindows::transactionLog(db(), desk);
        QVERIFY(qobject_cast<frmLog*>(window));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!window->parent());
        QCOMPARE(listed(window).size(), 6);
        delete window;
    }
};

// Widgets need a full QApplication, so this test uses QTEST_MAIN rather than the GUI-less main.
QTEST_MAIN(BillLogTest)
#include "tst_billlog.moc"

/*
 * Drives the add-customer window through the main desk window with simulated clicks and keys, then
 * checks which message boxes appeared and what reached the database and a fake PC controller. For
 * each test, init builds a fixed clock, two packages, three computers with PC-02 marked "0", a
 * user and a logged-in desk. The helpers open the window with the desk's New button, fill its
 * fields and read the desk's usage list back by id. ScriptedMessageBoxes records dialogs so tests
 * can check their title, icon, buttons and text. verifyNothingStored judges refused adds against
 * the computer statuses init set up.
 */
#include "shell/UsageListModel.h"
#include "shell/frmQuillmere.h"
#include "store/Computers.h"
#include "store/Database.h"
#include "store/Users.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/FakePcControl.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"
#include "usage/frmAddCustomer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;
namespace fx = deskfixtures;

namespace {
// Paired in init with 14:05:09 for the fixed clock, which is why the window's default start time
// reads 2:05:09 PM.
const QDate kDay(2024, 3, 15);
// Message texts are compared whole with QCOMPARE, so they must match the window's wording
// character for character.
const QString kEmpty = QStringLiteral("Field(s) empty! Please fill all fields.");
const QString kBadTime =
    QStringLiteral("Invalid start time! Please enter a time of day such as 2:05:09 PM.");

// Flushes deferred deletions before other pending events, so objects scheduled for deletion are
// gone and guarded pointers such as window read null by the next check.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Collects every entry of a combo box in index order, giving one list QCOMPARE can match in a
// single step; an empty box yields an empty list.
QStringList items(const QComboBox* box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}
} // namespace

// Each test method starts from init's fixtures and ends with cleanup; the helpers all act on the
// desk and on the add-customer window opened last.
class AddCustomerTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;
    // Its path is handed to the desk as its folder, and QTemporaryDir removes the directory when
    // the test object is destroyed.
    QTemporaryDir folder;
    // Set in init, and set back to null in cleanup after the base cleanup has run.
    frmQuillmere* desk = nullptr;
    // QPointer turns null once the add-customer window is deleted, which is how tests check
    // whether Add or a close actually closed it.
    QPointer<frmAddCustomer> window;

    // The field helpers below all resolve names through this lookup, so they act on whichever
    // window pressNew stored last.
    template <typename T = QWidget> T* control(const char* name) { return child<T>(window, name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return control<QComboBox>(name); }
    void click(const char* name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    // Clearing first makes the typed text replace defaults such as CASH or the current time
    // instead of appending; keyClicks sends real key events, so the window's own input handling
    // sees them.
    void typeInto(const char* name, const QString& text) {
        edit(name)->clear();
        QTest::keyClicks(edit(name), text);
    }
    // Empty text gives findText -1, which the check lets through, and index -1 leaves the box with
    // no selection; data rows use this for a missing computer or package. Any other unknown text
    // fails the test and names the text.
    void chooseIn(const char* name, const QString& text) {
        const int index = combo(name)->findText(text);
        QVERIFY2(index >= 0 || text.isEmpty(), qPrintable(text));
        combo(name)->setCurrentIndex(index);
    }
    QAbstractItemModel* deskList() { return child<QListView>(desk, "lisNetUsers")->model(); }
    // Reads IdRole from column 0 of each row, giving the usage ids in the desk list's own order.
    QList<qint64> listedIds() {
        QList<qint64> ids;
        for (int row = 0; row < deskList()->rowCount(); ++row)
            ids.append(deskList()->index(row, 0).data(UsageListModel::IdRole).toLongLong());
        return ids;
    }
    // "New" on the desk; false when it opened no add-customer window.
    [[nodiscard]] bool pressNew() {
        // When New shows a message instead of opening the window (for example House Full),
        // visibleWindow yields null and the function returns false. An opened window is made
        // active so key presses reach it.
        QTest::mouseClick(child<QPushButton>(desk, "cmdNew"), Qt::LeftButton);
        window = visibleWindow<frmAddCustomer>();
        if (window)
            QApplication::setActiveWindow(window);
        return window;
    }
    // A null name keeps the window's default name. The package is 1 Hour. settle lets a closed
    // window be deleted. The result is true even when Add was refused, so callers check the
    // outcome themselves.
    [[nodiscard]] bool startUsage(const QString& computer, const QString& name = QString()) {
        if (!pressNew())
            return false;
        if (!name.isNull())
            typeInto("txtName", name);
        chooseIn("cmbComputer", computer);
        chooseIn("cmbPackage", QStringLiteral("1 Hour"));
        click("cmdAdd");
        settle();
        return true;
    }
    // Selects the desk row holding the given usage id and presses the desk's Cancel; the row index
    // comes from listedIds, so it matches the list order.
    void cancelOnDesk(qint64 id) {
        auto* list = child<QListView>(desk, "lisNetUsers");
        const int row = int(listedIds().indexOf(id));
        QVERIFY(row >= 0);
        list->selectionModel()->select(deskList()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::mouseClick(child<QPushButton>(desk, "cmdCancel"), Qt::LeftButton);
    }
    // Nothing of a refused Add reached the database.
    void verifyNothingStored() {
        // No usage rows and a counter still at 0 show that no number was taken; the three statuses
        // are exactly those set in init.
        QVERIFY(fx::usages(db()).isEmpty());
        QCOMPARE(fx::nowNo(db()), qint64(0));
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-01")), QStringLiteral("1"));
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-02")), QStringLiteral("0"));
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-03")), QStringLiteral("1"));
    }

private slots:
    void init() {
        // The fixed 14:05:09 is what appears as the default start time 2:05:09 PM and the "now"
        // for elapsed times.
        clock = std::make_unique<FixedClock>(QDateTime(kDay, QTime(14, 5, 9)));
        // Night is added first under id 2, yet the window lists 1 Hour first, so the combo's order
        // does not follow insertion.
        fx::addPackage(db(), 2, QStringLiteral("Night"));
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
        fx::addComputer(db(), QStringLiteral("PC-01"));
        // Status "0" marks PC-02 as taken, which keeps it out of the computer list; PC-01 and
        // PC-03 read "1" afterwards.
        fx::addComputer(db(), QStringLiteral("PC-02"), QStringLiteral("0"));
        fx::addComputer(db(), QStringLiteral("PC-03"));
        // A stored user Kim is needed so the desk can be shown with a logged-in session.
        users::insert(db(), {QStringLiteral("Kim"), QStringLiteral("x"), QString(), "0"});
        desk = new frmQuillmere(db(), ShopSettings{}, folder.path());
        desk->show();
        desk->showLoggedIn(Session{QStringLiteral("Kim"), false});
        QApplication::setActiveWindow(desk);
    }
    // The base cleanup runs first, the desk pointer is cleared so no test reaches a stale desk,
    // and the clock is dropped last.
    void cleanup() {
        WindowTest::cleanup();
        desk = nullptr;
        clock.reset();
    }

    // Checks the defaults a freshly opened window offers: the name CASH, the clock's time, only
    // free computers, and no package or computer preselected.
    void loadOffersPackagesAndFreeComputers() {
        QVERIFY(pressNew());
        QCOMPARE(window->windowTitle(), QStringLiteral("New Customer"));
        QCOMPARE(edit("txtName")->text(), QStringLiteral("CASH"));
        QCOMPARE(edit("txtName")->placeholderText(),
                 QStringLiteral("Customer Name, Default : CASH"));
        QCOMPARE(edit("txtTime")->text(), QStringLiteral("2:05:09 PM"));
        QCOMPARE(items(combo("cmbPackage")), (QStringList{"1 Hour", "Night"}));
        QCOMPARE(items(combo("cmbComputer")), (QStringList{"PC-01", "PC-03"}));
        QCOMPARE(combo("cmbPackage")->currentIndex(), -1);
        QCOMPARE(combo("cmbComputer")->currentIndex(), -1);
        QCOMPARE(control<QPushButton>("cmdAdd")->text(), QStringLiteral("&Add"));
        QCOMPARE(control<QPushButton>("cmdCancel")->text(), QStringLiteral("&Cancel"));
        // The desk stays disabled for as long as the add-customer window is open.
        QVERIFY(!desk->isEnabled());
        QCOMPARE(edit("txtLimit")->text(), QString());
        // The tab order runs name, computer, package, time, limit, Add, Cancel and back to the
        // name.
        QWidget* at = edit("txtName");
        QStringList order;
        // Steps through the focus chain seven times and skips widgets without tab focus, so only
        // stops a Tab key would reach are recorded; after seven stops the chain must be back at
        // the name field.
        for (int i = 0; i < 7; ++i) {
            order.append(at->objectName());
            at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus))
                at = at->nextInFocusChain();
        }
        QCOMPARE(order, (QStringList{"txtName", "cmbComputer", "cmbPackage", "txtTime", "txtLimit",
                                     "cmdAdd", "cmdCancel"}));
        QCOMPARE(at->objectName(), QStringLiteral("txtName"));
    }

    // An empty field is reported before the start time is read, and its focus goes to the name
    // field whichever field was empty. An unreadable time moves focus to txtTime. Three blanks
    // count as filled, yet they fail as a time.
    void addRefusesMissingOrUnreadableInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << ""
                                 << "PC-01"
                                 << "1 Hour"
                                 << "2:05:09 PM" << kEmpty << "txtName";
        QTest::newRow("no computer") << "CASH"
                                     << ""
                                     << "1 Hour"
                                     << "2:05:09 PM" << kEmpty << "txtName";
        QTest::newRow("no package") << "CASH"
                                    << "PC-01"
                                    << ""
                                    << "2:05:09 PM" << kEmpty << "txtName";
        QTest::newRow("start time cleared") << "CASH"
                                            << "PC-01"
                                            << "1 Hour"
                                            << "" << kEmpty << "txtName";
        QTest::newRow("empty field before unreadable time") << ""
                                                            << "PC-01"
                                                            << "1 Hour"
                                                            << "soon" << kEmpty << "txtName";
        QTest::newRow("start time not a time") << "CASH"
                                               << "PC-01"
                                               << "1 Hour"
                                               << "soon" << kBadTime << "txtTime";
        QTest::newRow("start time out of range") << "CASH"
                                                 << "PC-01"
                                                 << "1 Hour"
                                                 << "25:10" << kBadTime << "txtTime";
        QTest::newRow("start time only blanks") << "CASH"
                                                << "PC-01"
                                                << "1 Hour"
                                                << "   " << kBadTime << "txtTime";
    }
    void addRefusesMissingOrUnreadableInput() {
        QFETCH(QString, name);
        QFETCH(QString, computer);
        QFETCH(QString, package);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        typeInto("txtName", name);
        chooseIn("cmbComputer", computer);
        chooseIn("cmbPackage", package);
        typeInto("txtTime", time);
        // Focus is first moved to the package box, so the later focus check proves the window
        // moved focus itself.
        combo("cmbPackage")->setFocus();
        click("cmdAdd");

        // Exactly one message box, which shows that a refusal stops after its first message.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().buttons, Buttons::Ok);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Refused input stays in the fields as typed, so the user can correct it.
        QCOMPARE(edit("txtName")->text(), name);
        QCOMPARE(edit("txtTime")->text(), time);
        // Even after pending deletions run, the window still exists and the desk is still
        // disabled.
        settle();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!desk->isEnabled());
        verifyNothingStored();
    }

    // counter seeds the stored usage number, and the new usage gets counter + 1. For example 32767
    // becomes 32768, beyond a signed 16-bit value, and 4294967295 becomes 4294967296, beyond 32
    // bits. A null name or time keeps the window's default.
    void addStartsTheUsage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("counter");
        QTest::newRow("defaults") << QString() << QString() << qint64(0);
        QTest::newRow("name with quote and markup") << "O'Neil <b>&amp;" << QString() << qint64(0);
        QTest::newRow("blanks kept, own time") << "  Ann  "
                                               << "14:30" << qint64(0);
        QTest::newRow("past the 16-bit limit") << QString() << QString() << qint64(32767);
        QTest::newRow("past the 32-bit limit") << QString() << QString() << qint64(4294967295);
    }
    // Checks a successful Add: no message box appears, the window closes, one usage is stored
    // under the next number, PC-03 turns taken and the desk lists the new usage.
    void addStartsTheUsage() {
        QFETCH(QString, name);
        QFETCH(QString, time);
        QFETCH(qint64, counter);
        fx::setNowNo(db(), counter);
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        if (!name.isNull())
            typeInto("txtName", name);
        if (!time.isNull())
            typeInto("txtTime", time);
        chooseIn("cmbComputer", QStringLiteral("PC-03"));
        chooseIn("cmbPackage", QStringLiteral("1 Hour"));
        click("cmdAdd");
        settle();

        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!window);
        QVERIFY(desk->isEnabled());
        const qint64 id = counter + 1;
        QCOMPARE(fx::nowNo(db()), id);
        const QList<UsageRecord> stored = fx::usages(db());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].ID, id);
        // Names are stored exactly as typed, including quotes, markup and surrounding blanks; no
        // typed name means the default CASH.
        QCOMPARE(stored[0].CustomerName, name.isNull() ? QStringLiteral("CASH") : name);
        QCOMPARE(stored[0].ComputerNo, QStringLiteral("PC-03"));
        QCOMPARE(stored[0].Package, QStringLiteral("1 Hour"));
        // A typed start time such as 14:30 is stored as typed, not rewritten into the 2:05:09 PM
        // form.
        QCOMPARE(stored[0].UsageFrom, time.isNull() ? QStringLiteral("2:05:09 PM") : time);
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-03")), QStringLiteral("0"));
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-01")), QStringLiteral("1"));
        QCOMPARE(listedIds(), QList<qint64>{id});
        // The desk's count of customers in rises to 1 once the usage is listed.
        QCOMPARE(child<QLabel>(desk, "lblCustomersIn")->text(), QStringLiteral("1"));
    }

    // Each row is a limit text the window must refuse: zero, a negative, a decimal, more than 1440
    // minutes, or words.
    void badTimeLimitIsRefused_data() {
        QTest::addColumn<QString>("limit");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("decimal") << "12.5";
        QTest::newRow("more than a day") << "1441";
        QTest::newRow("words") << "ten";
    }
    void badTimeLimitIsRefused() {
        QFETCH(QString, limit);
        // The commands recorded while pairing are cleared, so any later command could only come
        // from the Add attempt.
        FakePcControl pcs;
        pcs.pair(QStringLiteral("PC-01"));
        desk->setPcControl(&pcs);
        pcs.commands.clear();
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        chooseIn("cmbComputer", QStringLiteral("PC-01"));
        chooseIn("cmbPackage", QStringLiteral("1 Hour"));
        typeInto("txtLimit", limit);
        click("cmdAdd");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Invalid time limit! Please enter whole minutes from 1 to 1440, "
                                "or leave it empty for an open usage."));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtLimit"));
        QCOMPARE(edit("txtLimit")->text(), limit);
        settle();
        QVERIFY(window);
        verifyNothingStored();
        // A refused limit sends nothing to the paired PC.
        QVERIFY(pcs.commands.isEmpty());
        // pcs is a local object, so the desk is detached from it before it goes out of scope.
        desk->setPcControl(nullptr);
    }

    // The PC unlocks for the new usage with its limit and the time since the typed start.
    void startedUsageReachesItsPc_data() {
        // Limits go to the PC in milliseconds: 60 minutes gives 3600000 and 30 gives 1800000.
        // Elapsed time is measured from the typed start to the clock, so 1:35:09 PM against
        // 2:05:09 PM gives 1800000. An empty limit gives "limit=none" and stores no limit, and
        // blanks around " 30 " are dropped.
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("stored"); // 0: none
        QTest::newRow("open usage")
            << "" << QString() << "startUsage PC-03 1 limit=none elapsed=0" << qint64(0);
        QTest::newRow("an hour, just now")
            << "60" << QString() << "startUsage PC-03 1 limit=3600000 elapsed=0" << qint64(60);
        QTest::newRow("half an hour, begun half an hour ago")
            << " 30 "
            << "1:35:09 PM"
            << "startUsage PC-03 1 limit=1800000 elapsed=1800000" << qint64(30);
    }
    void startedUsageReachesItsPc() {
        QFETCH(QString, limit);
        QFETCH(QString, time);
        QFETCH(QString, command);
        QFETCH(qint64, stored);
        FakePcControl pcs;
        pcs.pair(QStringLiteral("PC-03"));
        desk->setPcControl(&pcs);
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        chooseIn("cmbComputer", QStringLiteral("PC-03"));
        chooseIn("cmbPackage", QStringLiteral("1 Hour"));
        if (!time.isNull())
            typeInto("txtTime", time);
        typeInto("txtLimit", limit);
        // Cleared after typing so the list holds only what Add sends.
        pcs.commands.clear();
        click("cmdAdd");
        settle();
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!window);
        QCOMPARE(pcs.commands, QStringList{command});
        const QList<UsageRecord> usages = fx::usages(db());
        QCOMPARE(usages.size(), 1);
        // value_or(0) maps "no limit" to 0, matching the data column's convention.
        QCOMPARE(usages[0].LimitMinutes.value_or(0), stored);
        desk->setPcControl(nullptr);
    }

    // Without the counter record, Add shows a critical error and asks once for the program to end;
    // nothing is stored and PC-01 stays free.
    void missingCounterRecordEndsTheProgram() {
        fx::removeCounterRecord(db());
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        QVERIFY(startUsage(QStringLiteral("PC-01")));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("System Error!\n(Error Code = QTP0005100#0001)\n"
                                "Contact Brackwell Lab Support Center for more information."));
        QCOMPARE(ends.count, 1);
        QVERIFY(fx::usages(db()).isEmpty());
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-01")), QStringLiteral("1"));
    }

    // Computer status updates are refused, so the write fails after the usage could have been
    // added. verifyNothingStored confirms that no usage row was kept and the counter is unchanged.
    // Unlike the counter failure, this one does not end the program and leaves the window open.
    void failedWriteLeavesNothingHalfStored() {
        fx::refuseComputerUpdates(db());
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        QVERIFY(startUsage(QStringLiteral("PC-01")));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("The usage could not be stored; nothing was saved.\n")));
        QCOMPARE(ends.count, 0);
        QVERIFY(window);
        verifyNothingStored();
    }

    // Another usage takes PC-01 in the database after the window has loaded its list, so the list
    // still offers it. Add rechecks availability, reloads the list to the free computers only and
    // clears the choice; the one usage stored is the fixture's, and the counter stays 0.
    void computerTakenMeanwhileIsRefused() {
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        fx::addUsage(db(), {40, QStringLiteral("Kim"), QStringLiteral("PC-01"),
                            QStringLiteral("Night"), QStringLiteral("1:00:00 PM")});
        computers::setStatus(db(), QStringLiteral("PC-01"), QStringLiteral("0"));
        chooseIn("cmbComputer", QStringLiteral("PC-01"));
        chooseIn("cmbPackage", QStringLiteral("1 Hour"));
        click("cmdAdd");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Computer PC-01 is not available any more! Please choose "
                                "another computer."));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmbComputer"));
        QCOMPARE(items(combo("cmbComputer")), QStringList{"PC-03"});
        QCOMPARE(combo("cmbComputer")->currentIndex(), -1);
        QCOMPARE(fx::usages(db()).size(), 1);
        QCOMPARE(fx::nowNo(db()), qint64(0));
    }

    // Four ways to close the window without adding; each must store nothing and give control back
    // to the desk.
    void closingWithoutAddStoresNothingAndReloadsTheDesk_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "Cancel";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape in a field") << "Escape";
        QTest::newRow("Enter on the focused Cancel") << "Enter on Cancel";
    }
    void closingWithoutAddStoresNothingAndReloadsTheDesk() {
        QFETCH(QString, how);
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        chooseIn("cmbComputer", QStringLiteral("PC-01"));
        chooseIn("cmbPackage", QStringLiteral("1 Hour"));
        // Written meanwhile; the desk shows it once the window is gone.
        fx::addDayTotals(db(), QStringLiteral("3/15/24"), 4, 0, 240);
        // Focus starts in a field, so the Escape row tests Escape pressed from inside a field.
        edit("txtName")->setFocus();
        if (how == QLatin1String("close box")) {
            window->close();
        } else if (how == QLatin1String("Escape")) {
            pressKey(window, Qt::Key_Escape);
        } else if (how == QLatin1String("Enter on Cancel")) {
            // Enter on the focused Cancel button closes the window, while Enter in a field adds
            // (see enterInAnyFieldAdds).
            control("cmdCancel")->setFocus();
            pressKey(window, Qt::Key_Return);
        } else {
            click("cmdCancel");
        }
        settle();
        QVERIFY(!window);
        QVERIFY(desk->isEnabled());
        // The total written while the window was open shows up, so the desk reloaded its figures
        // when the window closed.
        QCOMPARE(child<QLabel>(desk, "lblAllSales")->text(), QStringLiteral("4"));
        QVERIFY(boxes.shown.isEmpty());
        verifyNothingStored();
    }

    // Return or keypad Enter in any field submits the window the same way the Add button does.
    void enterInAnyFieldAdds_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("name") << "txtName" << int(Qt::Key_Return);
        QTest::newRow("computer, keypad Enter") << "cmbComputer" << int(Qt::Key_Enter);
        QTest::newRow("package") << "cmbPackage" << int(Qt::Key_Return);
        QTest::newRow("start time") << "txtTime" << int(Qt::Key_Return);
        QTest::newRow("time limit") << "txtLimit" << int(Qt::Key_Return);
    }
    void enterInAnyFieldAdds() {
        QFETCH(QString, field);
        QFETCH(int, key);
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        typeInto("txtName", QStringLiteral("Ann"));
        chooseIn("cmbComputer", QStringLiteral("PC-03"));
        chooseIn("cmbPackage", QStringLiteral("Night"));
        control(qPrintable(field))->setFocus();
        pressKey(window, Qt::Key(key));
        settle();
        QVERIFY(!window);
        QVERIFY(boxes.shown.isEmpty());
        const QList<UsageRecord> stored = fx::usages(db());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].CustomerName, QStringLiteral("Ann"));
        QCOMPARE(stored[0].ComputerNo, QStringLiteral("PC-03"));
        QCOMPARE(stored[0].Package, QStringLiteral("Night"));
        // The counter starts at 0 in init, so the first usage gets number 1.
        QCOMPARE(listedIds(), QList<qint64>{1});
    }

    // An open drop-down list takes its own Escape and Enter: the list closes, the window stays.
    void keysOnAnOpenListCloseOnlyTheList_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "";
        QTest::newRow("Enter") << int(Qt::Key_Return) << "PC-01";
    }
    void keysOnAnOpenListCloseOnlyTheList() {
        QFETCH(int, key);
        QFETCH(QString, chosen);
        ScriptedMessageBoxes boxes;
        QVERIFY(pressNew());
        chooseIn("cmbPackage", QStringLiteral("Night"));
        QComboBox* computers = combo("cmbComputer");
        computers->setFocus();
        computers->showPopup();
        // QTRY_VERIFY keeps re-checking for a while, because the popup may not be visible at once
        // after showPopup.
        QTRY_VERIFY(computers->view()->isVisible());
        // Highlights row 0, PC-01, so Enter has an entry to accept.
        computers->view()->setCurrentIndex(computers->model()->index(0, 0));
        QTest::keyClick(computers->view(), Qt::Key(key));
        settle();
        QVERIFY(!computers->view()->isVisible());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(computers->currentText(), chosen);
        QVERIFY(boxes.shown.isEmpty());
        // Even with PC-01 chosen through Enter, nothing was added, because the list consumed the
        // key.
        verifyNothingStored();
        // The next Escape, with the list closed, is the window's.
        pressKey(window, Qt::Key_Escape);
        settle();
        QVERIFY(!window);
        verifyNothingStored();
    }

    // Cancelling frees the computer for the next usage, whose number follows the cancelled one.
    void numbersRunOnAcrossCancelledUsages() {
        ScriptedMessageBoxes boxes;
        QVERIFY(startUsage(QStringLiteral("PC-01"), QStringLiteral("First")));
        QVERIFY(startUsage(QStringLiteral("PC-03"), QStringLiteral("Second")));
        QCOMPARE(listedIds(), (QList<qint64>{1, 2}));
        QVERIFY(!pressNew());
        QCOMPARE(boxes.last().text, QStringLiteral("House Full! No available computers found."));

        // The confirmation box is answered through ScriptedMessageBoxes, and the test then checks
        // that PC-03 is free again.
        cancelOnDesk(2);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Are you sure do you want to cancel this bill?"));
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-03")), QStringLiteral("1"));
        QVERIFY(pressNew());
        QCOMPARE(items(combo("cmbComputer")), QStringList{"PC-03"});
        click("cmdCancel");
        settle();

        QVERIFY(startUsage(QStringLiteral("PC-03"), QStringLiteral("Third")));
        QCOMPARE(listedIds(), (QList<qint64>{1, 3}));
        QCOMPARE(fx::usages(db()).last().CustomerName, QStringLiteral("Third"));
        QCOMPARE(fx::nowNo(db()), qint64(3));
        // Two boxes in all: House Full and the cancel confirmation; none came from the three Adds.
        QCOMPARE(boxes.shown.size(), 2);
    }
};

QTEST_MAIN(AddCustomerTest)
#include "tst_addcustomer.moc"

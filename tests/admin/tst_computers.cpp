/*
 * Tests the computers administration window and the catalog behind it with data-driven Qt Test
 * cases. Each window case seeds the computers table through store(), installs ScriptedMessageBoxes
 * to capture and answer message boxes, and opens frmComputers with an administrator or cashier
 * session. It then drives controls by object name and checks the stored rows, control states, list
 * entries and the boxes shown. stored() flattens the table into "number=status" strings so a whole
 * table compares as one list. The last cases call computercatalog directly, page a long list
 * through CatalogListModel, and open the window from the desk through ChildWindows.
 */
#include "admin/CatalogListModel.h"
#include "admin/ComputerCatalog.h"
#include "admin/frmComputers.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
#include "store/Computers.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "tests/support/CatalogFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTest>

using namespace catalogfixtures;
using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;
using Reply = ScriptedMessageBoxes::Reply;

namespace {
// Expected text when the number field is empty, on both Add and Update.
const QString kInvalid = QStringLiteral("Invalid Computer No! Please enter a valid computer no.");
// The duplicate message echoes the number as typed, not as stored: typing "pc1" while "PC1" is
// stored expects a message naming "pc1".
QString taken(const QString& number) {
    return QStringLiteral("Computer No : %1 already in database. Please enter another Computer No.")
        .arg(number);
}

// Rows keep the order computers::list returns them in. The expectations below are written in
// ascending number order, for example {"O'Neil=1", "PC2=1"}, so they depend on that order.
QStringList stored(Database& db) {
    QStringList rows;
    for (const ComputerRecord& row : computers::list(db))
        rows.append(row.ComputerNo + QLatin1Char('=') + row.ComputerStatus);
    return rows;
}

// Every box must carry the fixed title and the given icon, text and buttons, with Ok as the
// default buttons. A failing QCOMPARE here returns only from this helper, so the calling test goes
// on after the failure is recorded.
void checkBox(const ScriptedMessageBoxes::Shown& box, Icon icon, const QString& text,
              Buttons buttons = Buttons::Ok) {
    QCOMPARE(box.title, QStringLiteral("Quillmere 1.0"));
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, buttons);
}
} // namespace

// Each private slot runs as one test function, and each _data slot feeds its rows to the slot of
// the same name. db() and the control helpers come from WindowTest.
class ComputersTest : public WindowTest {
    Q_OBJECT

    void store(const QStringList& rows) {
        // A row reads "number=status". With no '=' the status defaults to "1", so "PC1" stores PC1
        // with status 1, while "PC1=0" splits into PC1 and 0.
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char('='));
            computers::insert(db(), {parts[0], parts.value(1, QStringLiteral("1"))});
        }
    }
    // Opens with user "admin" and the given super-admin flag. The window is shown and made active
    // so that focus and key presses reach it.
    frmComputers* open(bool superAdmin) {
        auto* window = new frmComputers(db(), Session{QStringLiteral("admin"), superAdmin});
        window->show();
        QApplication::setActiveWindow(window);
        return window;
    }

private slots:
    // Cases cover the two roles against an empty and a filled table. A cashier may add only while
    // the table is empty.
    void openingSetsTheAddGroupByRight_data() {
        QTest::addColumn<bool>("superAdmin");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("mayAdd");
        // The rows are unsorted and mix letter case, so the list's ordering is tested. They get
        // the default status.
        const QStringList some = {"PC2", "10", "pc1", "01"};
        QTest::newRow("administrator, no computer") << true << QStringList() << true;
        QTest::newRow("administrator, computers") << true << some << true;
        QTest::newRow("cashier, no computer") << false << QStringList() << true;
        QTest::newRow("cashier, computers") << false << some << false;
    }
    void openingSetsTheAddGroupByRight() {
        QFETCH(bool, superAdmin);
        QFETCH(QStringList, rows);
        QFETCH(bool, mayAdd);
        store(rows);
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(superAdmin);
        QCOMPARE(window->objectName(), QStringLiteral("frmComputers"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Computers List"));
        // All four Add group controls follow the same right.
        for (const char* control : {"txtComputerNoNew", "cmbStatusNew", "cmdAdd", "cmdClear"})
            QCOMPARE(enabled(window, control), mayAdd);
        // Update and Delete stay off until an entry is chosen.
        QVERIFY(!enabled(window, "cmdUpdate"));
        QVERIFY(!enabled(window, "cmdDelete"));
        // Both pickers offer the same two words and open with nothing selected.
        for (const char* picker : {"cmbStatus", "cmbStatusNew"}) {
            auto* combo = child<QComboBox>(window, picker);
            QCOMPARE(combo->count(), 2);
            QCOMPARE(combo->itemText(0), QStringLiteral("Available"));
            QCOMPARE(combo->itemText(1), QStringLiteral("Busy"));
            QCOMPARE(combo->currentText(), QString());
        }
        // Text order, letter case ignored.
        QCOMPARE(entries(window, "lisComputers"),
                 rows.isEmpty() ? QStringList() : QStringList({"01", "10", "pc1", "PC2"}));
        // Opening never shows a box, whatever the role or rows.
        QVERIFY(boxes.shown.isEmpty());
    }

    // code is the stored status expected: Available gives "1", Busy gives "0", and an empty picker
    // gives "1".
    void addStoresTheComputerAsTyped_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("available") << QStringList() << "PC1"
                                   << "Available"
                                   << "1";
        QTest::newRow("busy") << QStringList() << "PC1"
                              << "Busy"
                              << "0";
        QTest::newRow("empty picker counts as available") << QStringList() << "PC1"
                                                          << ""
                                                          << "1";
        // Checks that an apostrophe in the number is stored intact beside an existing row.
        QTest::newRow("quote") << QStringList({"PC1"}) << "O'Neil"
                               << ""
                               << "1";
        // "01" is accepted beside "1", so numbers are compared as text, not as values.
        QTest::newRow("leading zero is another number") << QStringList({"1"}) << "01"
                                                        << "Busy"
                                                        << "0";
        // Leading and trailing blanks are stored untrimmed.
        QTest::newRow("blanks kept") << QStringList() << " Corner 3 "
                                     << "Available"
                                     << "1";
    }
    void addStoresTheComputerAsTyped() {
        QFETCH(QStringList, rows);
        QFETCH(QString, number);
        QFETCH(QString, status);
        QFETCH(QString, code);
        store(rows);
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(true);
        type(window, "txtComputerNoNew", number);
        pick(window, "cmbStatusNew", status);
        click(window, "cmdAdd");
        // A successful add shows no box.
        QVERIFY(boxes.shown.isEmpty());
        const auto row = computers::find(db(), number);
        QVERIFY(row);
        QCOMPARE(row->ComputerNo, number);
        QCOMPARE(row->ComputerStatus, code);
        // Exactly one row is added.
        QCOMPARE(computers::list(db()).size(), rows.size() + 1);
        // After success the Add group is emptied and the new number appears in the list.
        QCOMPARE(text(window, "txtComputerNoNew"), QString());
        QCOMPARE(text(window, "cmbStatusNew"), QString());
        QVERIFY(entries(window, "lisComputers").contains(number));
    }

    // focus is the object name expected to hold focus after the refusal. An empty number leaves it
    // on cmdAdd, while a duplicate moves it to the number field.
    void addRefusals_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty number") << "" << kInvalid << "cmdAdd";
        QTest::newRow("number stored") << "PC1" << taken("PC1") << "txtComputerNoNew";
        // The duplicate check ignores letter case, including for numbers with a quote.
        QTest::newRow("number stored in other case") << "pc1" << taken("pc1") << "txtComputerNoNew";
        QTest::newRow("quote, other case") << "o'neil" << taken("o'neil") << "txtComputerNoNew";
    }
    void addRefusals() {
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Seeds both a plain number and one with an apostrophe for the case-insensitive duplicate
        // rows.
        store({"PC1=1", "O'Neil=0"});
        const QStringList before = stored(db());
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(true);
        type(window, "txtComputerNoNew", number);
        pick(window, "cmbStatusNew", QStringLiteral("Busy"));
        click(window, "cmdAdd");
        // Exactly one exclamation box appears, the table is unchanged, and both typed fields are
        // kept for correction.
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Exclamation, message);
        QCOMPARE(focused(), focus);
        QCOMPARE(stored(db()), before);
        QCOMPARE(text(window, "txtComputerNoNew"), number);
        QCOMPARE(text(window, "cmbStatusNew"), QStringLiteral("Busy"));
    }

    // Clear only empties the fields. Nothing is written to the table.
    void clearEmptiesTheAddGroup() {
        frmComputers* window = open(true);
        type(window, "txtComputerNoNew", QStringLiteral("PC7"));
        pick(window, "cmbStatusNew", QStringLiteral("Busy"));
        click(window, "cmdClear");
        QCOMPARE(text(window, "txtComputerNoNew"), QString());
        QCOMPARE(text(window, "cmbStatusNew"), QString());
        QVERIFY(computers::list(db()).isEmpty());
    }

    // Until one is stored, any cashier may add; the right is fixed for the window's life.
    void cashierAddsTheFirstComputers() {
        // The cashier starts with an empty table, so Add is open.
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(false);
        // No status is picked, so both rows are stored with status 1.
        for (const QString& number : {QStringLiteral("PC1"), QStringLiteral("PC2")}) {
            type(window, "txtComputerNoNew", number);
            click(window, "cmdAdd");
        }
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(stored(db()), QStringList({"PC1=1", "PC2=1"}));
        // Add stays enabled after rows exist, because the right is set when the window opens.
        QVERIFY(enabled(window, "cmdAdd"));
        window->close();
        // A fresh window decides the right again and now shuts the whole Add group.
        frmComputers* again = open(false);
        QVERIFY(!enabled(again, "cmdAdd"));
        QVERIFY(!enabled(again, "txtComputerNoNew"));
    }

    // usageOn is the number handed to startUsage, code is PC1's stored status, and word is what
    // its picker should show. A computer in use blocks Update and Delete for both roles. A cashier
    // never gets Delete. Usage matches the number regardless of case. In these cases only "1"
    // shows Available.
    void choosingAnEntry_data() {
        QTest::addColumn<bool>("superAdmin");
        QTest::addColumn<QString>("usageOn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("mayUpdate");
        QTest::addColumn<bool>("mayDelete");
        QTest::addColumn<QString>("word");
        QTest::newRow("administrator, free") << true << ""
                                             << "1" << true << true << "Available";
        QTest::newRow("administrator, in use") << true << "PC1"
                                               << "0" << false << false << "Busy";
        QTest::newRow("cashier, free") << false << ""
                                       << "0" << true << false << "Busy";
        QTest::newRow("cashier, in use") << false << "PC1"
                                         << "0" << false << false << "Busy";
        QTest::newRow("usage names it in other case") << true << "pc1"
                                                      << "0" << false << false << "Busy";
        QTest::newRow("other computer in use") << true << "PC2"
                                               << "1" << true << true << "Available";
        QTest::newRow("odd stored status shows busy") << true << ""
                                                      << "x" << true << true << "Busy";
    }
    void choosingAnEntry() {
        QFETCH(bool, superAdmin);
        QFETCH(QString, usageOn);
        QFETCH(QString, code);
        QFETCH(bool, mayUpdate);
        QFETCH(bool, mayDelete);
        QFETCH(QString, word);
        store({"PC1=" + code, "PC2=0"});
        // Usage is recorded only for rows that name a computer.
        if (!usageOn.isEmpty())
            startUsage(db(), 1, usageOn, QStringLiteral("Night"));
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(superAdmin);
        // choose reports whether the entry was found and selected.
        QVERIFY(choose(window, "lisComputers", QStringLiteral("PC1")));
        QCOMPARE(text(window, "txtComputerNo"), QStringLiteral("PC1"));
        QCOMPARE(text(window, "cmbStatus"), word);
        QCOMPARE(enabled(window, "cmdUpdate"), mayUpdate);
        QCOMPARE(enabled(window, "cmdDelete"), mayDelete);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Moving through the list with the keys chooses entries too; merely focusing it does not.
    void keysChooseAnEntry() {
        // PC2 is stored busy so the picker's word shows which entry was chosen.
        store({"PC1=1", "PC2=0"});
        frmComputers* window = open(true);
        auto* list = child<QListView>(window, "lisComputers");
        // Focusing the list alone must leave the details empty and Update off.
        list->setFocus();
        QCOMPARE(text(window, "txtComputerNo"), QString());
        QVERIFY(!enabled(window, "cmdUpdate"));
        // Down and then End moves to PC2, the last entry, so the details show PC2 and Busy.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(text(window, "txtComputerNo"), QStringLiteral("PC2"));
        QCOMPARE(text(window, "cmbStatus"), QStringLiteral("Busy"));
        QVERIFY(enabled(window, "cmdUpdate"));
    }

    // after is the whole table expected after the update. Renumbering drops the old number.
    // Re-casing a computer's own number is not a duplicate. A cashier may update too.
    void updateSaves_data() {
        QTest::addColumn<bool>("superAdmin");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("status only") << true << "PC1"
                                     << "Busy" << QStringList({"PC1=0", "PC2=1"});
        QTest::newRow("renumbered to a free number")
            << true << "PC3"
            << "Available" << QStringList({"PC2=1", "PC3=1"});
        QTest::newRow("own number in other case") << true << "pc1"
                                                  << "Busy" << QStringList({"pc1=0", "PC2=1"});
        QTest::newRow("quote") << true << "O'Neil"
                               << "Available" << QStringList({"O'Neil=1", "PC2=1"});
        QTest::newRow("by a cashier") << false << "PC9"
                                      << "Busy" << QStringList({"PC2=1", "PC9=0"});
    }
    void updateSaves() {
        QFETCH(bool, superAdmin);
        QFETCH(QString, number);
        QFETCH(QString, status);
        QFETCH(QStringList, after);
        store({"PC1=1", "PC2=1"});
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(superAdmin);
        QVERIFY(choose(window, "lisComputers", QStringLiteral("PC1")));
        type(window, "txtComputerNo", number);
        pick(window, "cmbStatus", status);
        click(window, "cmdUpdate");
        // A successful update shows one Information box, empties the details and disables both
        // buttons.
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Information,
                 QStringLiteral("Computer details sucessfully updated!"));
        QCOMPARE(stored(db()), after);
        QCOMPARE(text(window, "txtComputerNo"), QString());
        QCOMPARE(text(window, "cmbStatus"), QString());
        QVERIFY(!enabled(window, "cmdUpdate"));
        QVERIFY(!enabled(window, "cmdDelete"));
        // The list must show exactly the stored numbers: each "PC2=1" is cut to "PC2" and compared
        // in order.
        QStringList numbers;
        for (const QString& row : after)
            numbers.append(row.section(QLatin1Char('='), 0, 0));
        QCOMPARE(entries(window, "lisComputers"), numbers);
    }

    // A picker left empty stores the computer as available.
    void updateWithAnEmptyStatusStoresAvailable() {
        // Both rows start busy, so a change to "1" can only come from the empty picker.
        store({"PC1=0", "PC2=0"});
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(true);
        QVERIFY(choose(window, "lisComputers", QStringLiteral("PC1")));
        QCOMPARE(text(window, "cmbStatus"), QStringLiteral("Busy"));
        // Picking an empty string must leave the picker blank before Update is pressed.
        pick(window, "cmbStatus", QString());
        QCOMPARE(text(window, "cmbStatus"), QString());
        click(window, "cmdUpdate");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Information,
                 QStringLiteral("Computer details sucessfully updated!"));
        QCOMPARE(stored(db()), QStringList({"PC1=1", "PC2=0"}));
        // Reads the raw status code directly, independent of how stored() formats it.
        QCOMPARE(computers::find(db(), QStringLiteral("PC1"))->ComputerStatus, QStringLiteral("1"));
    }

    // Both an empty number and another computer's number, in any case, are refused.
    void updateRefusals_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty number") << "" << kInvalid;
        QTest::newRow("another computer's number") << "PC2" << taken("PC2");
        QTest::newRow("another computer's number in other case") << "pc2" << taken("pc2");
    }
    void updateRefusals() {
        QFETCH(QString, number);
        QFETCH(QString, message);
        store({"PC1=1", "PC2=1"});
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(true);
        QVERIFY(choose(window, "lisComputers", QStringLiteral("PC1")));
        type(window, "txtComputerNo", number);
        pick(window, "cmbStatus", QStringLiteral("Busy"));
        click(window, "cmdUpdate");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Exclamation, message);
        // Unlike Add, both refusals put focus on the number field.
        QCOMPARE(focused(), QStringLiteral("txtComputerNo"));
        QCOMPARE(stored(db()), QStringList({"PC1=1", "PC2=1"}));
        QCOMPARE(text(window, "txtComputerNo"), number);
        QCOMPARE(text(window, "cmbStatus"), QStringLiteral("Busy"));
        // Update stays enabled, and the typed values stay in place for a retry.
        QVERIFY(enabled(window, "cmdUpdate"));
    }

    // After an Add the list loses its selection; Update still acts on the computer shown.
    void updateAfterAddActsOnTheComputerShown() {
        // A single row, so the add below changes the list's contents and order.
        store({"PC1=1"});
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(true);
        QVERIFY(choose(window, "lisComputers", QStringLiteral("PC1")));
        // PC0 sorts before PC1, so the list is rebuilt with a different first entry.
        type(window, "txtComputerNoNew", QStringLiteral("PC0"));
        click(window, "cmdAdd");
        // The details keep PC1 and Update stays enabled, even though the list selection is gone.
        QCOMPARE(text(window, "txtComputerNo"), QStringLiteral("PC1"));
        QVERIFY(enabled(window, "cmdUpdate"));
        pick(window, "cmbStatus", QStringLiteral("Busy"));
        click(window, "cmdUpdate");
        QCOMPARE(boxes.lastText(), QStringLiteral("Computer details sucessfully updated!"));
        // PC1 is updated to busy, and PC0 is stored with the default status.
        QCOMPARE(stored(db()), QStringList({"PC0=1", "PC1=0"}));
    }

    // Each group's fields have their own button: Update for Details, Add for Add New Computer.
    void enterPressesTheButtonOfTheFieldsGroup_data() {
        // The setup fills both groups. Only the group that owns the focused field may act when
        // Enter is pressed.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        // updated: PC2 is renumbered to PC9 and set busy. added: PC5 is added with the default
        // status, and PC2 is left untouched.
        const QStringList updated = {"O'Neil=1", "PC9=0"};
        const QStringList added = {"O'Neil=1", "PC2=1", "PC5=1"};
        const QString done = QStringLiteral("Computer details sucessfully updated!");
        QTest::newRow("Details, number") << "txtComputerNo" << updated << done;
        QTest::newRow("Details, status") << "cmbStatus" << updated << done;
        QTest::newRow("Add New Computer, number") << "txtComputerNoNew" << added << "";
        QTest::newRow("Add New Computer, status") << "cmbStatusNew" << added << "";
        // With the list focused, Enter changes nothing and shows no box.
        QTest::newRow("the list") << "lisComputers" << QStringList({"O'Neil=1", "PC2=1"}) << "";
    }
    void enterPressesTheButtonOfTheFieldsGroup() {
        QFETCH(QString, focus);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        store({"O'Neil=1", "PC2=1"});
        ScriptedMessageBoxes boxes;
        frmComputers* window = open(true);
        QVERIFY(choose(window, "lisComputers", QStringLiteral("PC2")));
        type(window, "txtComputerNo", QStringLiteral("PC9"));
        pick(window, "cmbStatus", QStringLiteral("Busy"));
        type(window, "txtComputerNoNew", QStringLiteral("PC5"));
        // The field is looked up by name and focused before Return is sent to the window.
        child(window, focus)->setFocus();
        pressKey(window, Qt::Key_Return);
        QCOMPARE(stored(db()), after);
        QCOMPARE(boxes.lastText(), message);
    }

    // Enter answers the confirmation with its default button. Because that default is No, the row
    // stays.
    void deleteAsksFirst_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("yes") << Reply(Answer::Yes) << QStringList({"PC2=1"});
        QTest::newRow("no") << Reply(Answer::No) << QStringList({"O'Neil=1", "PC2=1"});
        QTest::newRow("Enter keeps it")
            << ScriptedMessageBoxes::Enter << QStringList({"O'Neil=1", "PC2=1"});
    }
    void deleteAsksFirst() {
        QFETCH(Reply, answer);
        QFETCH(QStringList, after);
        store({"O'Neil=1", "PC2=1"});
        ScriptedMessageBoxes boxes;
        // The reply is queued before the window opens and is used by the delete confirmation.
        boxes.answerNext(answer);
        frmComputers* window = open(true);
        QVERIFY(choose(window, "lisComputers", QStringLiteral("O'Neil")));
        click(window, "cmdDelete");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Question,
                 QStringLiteral("Are you sure you want to delete the selected computer?"),
                 Buttons::YesNo);
        // No is the default button, which is why Enter keeps the computer.
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QCOMPARE(stored(db()), after);
        // Only Yes deletes, and then the details empty and both buttons switch off. No and Enter
        // leave the selection and buttons as they were.
        const bool deleted = answer == Answer::Yes;
        QCOMPARE(text(window, "txtComputerNo"), deleted ? QString() : QStringLiteral("O'Neil"));
        QCOMPARE(enabled(window, "cmdDelete"), !deleted);
        QCOMPARE(enabled(window, "cmdUpdate"), !deleted);
        QCOMPARE(entries(window, "lisComputers").size(), after.size());
    }

    // The store keeps the rules even where the window would not offer the button.
    void catalogRefusesWhatTheWindowWouldNotOffer() {
        // The catalog is called with no window. PC1 is busy and PC2 is free.
        store({"PC1=0", "PC2=1"});
        // The usage names "pc1" in lower case and still marks PC1 as in use.
        startUsage(db(), 5, QStringLiteral("pc1"), QStringLiteral("Night"));
        using namespace computercatalog;
        const Session administrator{QStringLiteral("admin"), true};
        const Session cashier{QStringLiteral("kim"), false};
        // update takes no session. An in-use computer is refused before any change.
        QCOMPARE(update(db(), QStringLiteral("PC1"), QStringLiteral("PC7"), QStringLiteral("Busy")),
                 ComputerChange::InUse);
        QCOMPARE(remove(db(), QStringLiteral("PC1"), administrator), ComputerChange::InUse);
        // A cashier may not remove even a free computer.
        QCOMPARE(remove(db(), QStringLiteral("PC2"), cashier), ComputerChange::NotAllowed);
        // With rows present, add with a false flag is refused.
        QCOMPARE(add(db(), QStringLiteral("PC3"), QString(), false), ComputerChange::NotAllowed);
        // A missing old number gives NotFound, even though the target number PC2 also exists.
        QCOMPARE(update(db(), QStringLiteral("PC9"), QStringLiteral("PC2"), QString()),
                 ComputerChange::NotFound);
        // None of the refused calls changed the table.
        QCOMPARE(stored(db()), QStringList({"PC1=0", "PC2=1"}));
        QVERIFY(!mayAdd(db(), cashier));
        QVERIFY(mayAdd(db(), administrator));
        // remove matches case-insensitively: "pc2" deletes PC2.
        QCOMPARE(remove(db(), QStringLiteral("pc2"), administrator), ComputerChange::Done);
        QCOMPARE(stored(db()), QStringList({"PC1=0"}));
    }

    // A long list opens with its first page and reads the rest, in order, as it is scrolled.
    void longListIsReadInPages() {
        // Two full pages plus a partial third. For example, a page size of 100 would give 217
        // rows.
        const int total = CatalogListModel::kPageSize * 2 + 17;
        QStringList expected;
        {
            // All rows are committed as one batch before the model reads them.
            Transaction transaction(db());
            for (int i = 0; i < total; ++i) {
                // Zero-padding to four digits (PC0000, PC0001, …) makes text order equal insertion
                // order, so expected is also the sorted list.
                const QString number = QStringLiteral("PC%1").arg(i, 4, 10, QLatin1Char('0'));
                computers::insert(db(), {number, QStringLiteral("1")});
                expected.append(number);
            }
            transaction.commit();
        }
        CatalogListModel model(computercatalog::pageReader(db()));
        model.reload();
        // After reload only the first page is loaded, and more remains to fetch.
        QCOMPARE(model.rowCount(), CatalogListModel::kPageSize);
        QVERIFY(model.canFetchMore());
        // The comparison requires every row, across all pages, in order and without repeats.
        QCOMPARE(allNames(model), expected);
    }

    // The desk hands its session over: the administrator may add computers.
    void deskOpensTheWindow() {
        // The desk gets default shop settings. Logging in with an administrator session supplies
        // the right that the window inherits.
        auto* desk = new frmQuillmere(db(), ShopSettings{});
        desk->showLoggedIn(Session{QStringLiteral("admin"), true});
        // The factory builds the window from the desk's session, so Add is enabled for the
        // administrator.
        QWidget* window = ChildWindows::computers(db(), *desk);
        QVERIFY(qobject_cast<frmComputers*>(window));
        QVERIFY(enabled(window, "cmdAdd"));
        // The window deletes itself on close and has no parent. It is never shown here, so the
        // test deletes it directly.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!window->parentWidget());
        delete window;
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ComputersTest)
#include "tst_computers.moc"

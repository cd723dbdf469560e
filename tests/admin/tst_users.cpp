/*
 * Drives the Edit Users window through its widgets the way a user would. Each outcome is checked
 * against the message boxes recorded, the widget left with the focus, the cashier list and the
 * rows stored in tblUsers. init seeds the standard accounts, builds a fresh main window and opens
 * Users logged in as "admin" with the main window disabled, so every test function and data row
 * starts from the same state. Helpers find widgets by object name, type text one key at a time and
 * click list items at their drawn position. Refusal tests take an accountRows snapshot before
 * acting and compare it afterwards to show nothing was written.
 */
#include "admin/frmUsers.h"
#include "shell/ChildWindows.h"
#include "shell/Login.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/Statement.h"
#include "store/Users.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// Expected when a rename is submitted with an empty name, for the administrator's own account and
// for a cashier alike.
const QString kInvalidName = QStringLiteral("Invalid username! Please enter a valid username.");
// Also expected when the old field is empty or when both fields are wrong, because the old
// password is checked before the new one.
const QString kWrongOld =
    QStringLiteral("Old password does not match! Please check the password and try again.");
// Reached only once the old password has matched; an empty new password with a wrong old one
// reports kWrongOld instead.
const QString kEmptyNew = QStringLiteral("Invalid Password! Please enter a valid password.");

// The refusal echoes the name as typed, not as stored: taken("kIM") gives "Username : kIM already
// in database. Please enter another Username." even though the stored row is "Kim".
QString taken(const QString& name) {
    return QStringLiteral("Username : ") + name +
           QStringLiteral(" already in database. Please enter another Username.");
}

// Every account as stored, to show that a refused operation wrote nothing.
QStringList accountRows(Database& db) {
    // Ordering by UserName makes two snapshots comparable however the rows happen to be stored.
    Statement query(db, "SELECT UserName, Password, Email, SuperAdmin, OneTimePassword"
                        " FROM tblUsers ORDER BY UserName");
    QStringList rows;
    while (query.next()) {
        QStringList fields;
        // Five matches the columns selected above; NULL is written as "<null>" so a NULL Email and
        // an empty one give different snapshots.
        for (int i = 0; i < 5; ++i)
            fields << (query.isNull(i) ? QStringLiteral("<null>") : query.text(i));
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
} // namespace

class UsersTest : public WindowTest {
    Q_OBJECT

    frmQuillmere* desk = nullptr;
    // Set by openAs; every widget helper below searches under it, so the helpers follow the window
    // when openAs builds a new one.
    QWidget* window = nullptr;

    // Both lookups go by object name, the same names the assertions use, e.g. "txtAUsername" or
    // "cmdAddUser".
    QLineEdit* field(const char* name) { return child<QLineEdit>(window, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(window, name); }
    // Typed key by key, non-ASCII letters included.
    void type(const char* name, const QString& text) {
        // Clearing first makes each call replace the field's text instead of appending to it.
        field(name)->clear();
        // Each character goes out as its own key event carrying Key_unknown and the character as
        // text, so the line edit inserts exactly that character.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field(name), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Returns the items in display order, so comparing against a list also checks the sorting.
    QStringList listed() {
        QStringList names;
        auto* list = child<QListWidget>(window, "lisUsers");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    void choose(const QString& name) {
        auto* list = child<QListWidget>(window, "lisUsers");
        // MatchExactly is case-sensitive, and exactly one item must match before the click is
        // made.
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Clicking at the centre of the item's rectangle in the viewport chooses through the same
        // mouse path a user takes, not by setting the current item directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
    }
    // The three buttons must always share one state; any mismatch fails the test, and the shared
    // state is returned so one bool can assert the whole group.
    bool editButtonsEnabled() {
        const bool a = button("cmdEUsername")->isEnabled();
        const bool b = button("cmdEPassword")->isEnabled();
        const bool c = button("cmdDeleteUser")->isEnabled();
        if (a != b || b != c)
            QTest::qFail("the three buttons of Edit Users disagree", __FILE__, __LINE__);
        return a;
    }
    // Returns an empty string when no widget has the focus.
    QString focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Reads the main window's label, e.g. "Logged In : admin" after init.
    QString deskUser() { return child<QLabel>(desk, "lblUser")->text(); }
    // Requires exactly one box recorded by boxes, with the application title, the given icon, the
    // exact text and only an Ok button. A test that shows a second box must therefore check it
    // with lastText instead.
    static void checkBox(const ScriptedMessageBoxes& boxes, Icon icon, const QString& text) {
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, icon);
        QCOMPARE(boxes.last().text, text);
        QCOMPARE(boxes.last().buttons, Buttons::Ok);
    }
    // The session keeps the name as typed: init passes "admin" while the stored account is
    // "Admin", and the later assertions expect "admin" to stay in the session and on the label.
    void openAs(const QString& typedName) {
        // The second field is the administrator flag, which ownRenameCarriesTheLoginAlong reads
        // back as session().isAdministrator.
        desk->showLoggedIn(Session{typedName, true});
        window = ChildWindows::users(db(), *desk);
        QVERIFY(window);
        // The main window stays disabled while Users is open; ownRenameCarriesTheLoginAlong checks
        // that a rename does not enable it again.
        desk->setEnabled(false);
        window->show();
        // Making Users the active window lets key clicks and focus changes reach its widgets.
        QApplication::setActiveWindow(window);
    }

private slots:
    // Runs before every test function and every data row, so a refusal or deletion in one row
    // never leaks into the next.
    void init() {
        addStandardAccounts(db());
        desk = new frmQuillmere(db(), ShopSettings{});
        desk->show();
        openAs(QStringLiteral("admin"));
    }

    // The own-account fields are filled from the logged-in account. The list holds only Kim and
    // O'Neil, because the administrator is left out. No cashier is chosen yet, so the Edit Users
    // group starts disabled.
    void opensOnOwnAccountAndListsOnlyCashiers() {
        QCOMPARE(window->objectName(), QStringLiteral("frmUsers"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Edit Users"));
        QCOMPARE(field("txtUsername")->text(), QStringLiteral("admin"));
        QCOMPARE(field("txtEmail")->text(), QStringLiteral("admin@cafe.test"));
        QCOMPARE(listed(), (QStringList{"Kim", "O'Neil"}));
        QVERIFY(!editButtonsEnabled());
        for (const char* name : {"txtOldPassword", "txtNewPassword", "txtEOldPassword",
                                 "txtENewPassword", "txtAPassword"})
            QCOMPARE(field(name)->echoMode(), QLineEdit::Password);
        // The two rename buttons carry different mnemonics, Alt+H for the own account and Alt+U
        // for the chosen cashier.
        QCOMPARE(button("cmdUsername")->text(), QStringLiteral("C&hange Username"));
        QCOMPARE(button("cmdEUsername")->text(), QStringLiteral("Change &Username"));
    }

    // Rows inserted straight into the database are seen only by a newly built window, so the
    // windows are torn down and rebuilt here.
    void listIsInNameOrderWithoutRegardToCase() {
        users::insert(db(), {"anna", "h", "", "0"});
        users::insert(db(), {"Zed", "h", "", "0"});
        // The last field is SuperAdmin; "1" makes Boss2 an administrator, which keeps it out of
        // the expected list.
        users::insert(db(), {"Boss2", "h", "", "1"});
        deleteAllWindows();
        desk = new frmQuillmere(db(), ShopSettings{});
        desk->show();
        openAs(QStringLiteral("Admin"));
        // A case-insensitive order: a plain character comparison would put "anna" after "Zed". The
        // window is opened as "Admin" to show that the case typed at login does not matter.
        QCOMPARE(listed(), (QStringList{"anna", "Kim", "O'Neil", "Zed"}));
    }

    // An empty name or password gives the same message either way. Duplicates are found whatever
    // their case and include the administrator, and the message repeats the typed spelling.
    void addRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString empty =
            QStringLiteral("Invalid Username or Password! Please fill fields correctly.");
        QTest::newRow("empty name") << ""
                                    << "pw" << empty;
        QTest::newRow("empty password") << "Lee"
                                        << "" << empty;
        QTest::newRow("both empty") << ""
                                    << "" << empty;
        QTest::newRow("cashier's name") << "Kim"
                                        << "pw" << taken("Kim");
        QTest::newRow("name in other case") << "kIM"
                                            << "pw" << taken("kIM");
        QTest::newRow("administrator's name") << "ADMIN"
                                              << "pw" << taken("ADMIN");
        // Checks that a name containing an apostrophe is found as taken against the stored
        // "O'Neil".
        QTest::newRow("name with a quote") << "o'neil"
                                           << "pw" << taken("o'neil");
    }
    void addRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const QStringList before = accountRows(db());
        ScriptedMessageBoxes boxes;
        type("txtAUsername", name);
        type("txtAPassword", password);
        click("cmdAddUser");
        checkBox(boxes, Icon::Exclamation, message);
        // After any refusal the focus returns to the name field, and the typed name is left in
        // place for correction.
        QCOMPARE(focused(), QStringLiteral("txtAUsername"));
        QCOMPARE(accountRows(db()), before);
        QCOMPARE(listed(), (QStringList{"Kim", "O'Neil"}));
        QCOMPARE(field("txtAUsername")->text(), name);
    }

    // Uses an apostrophe and non-ASCII letters in both fields. Success shows no box, clears both
    // fields and puts the new name in sorted position.
    void addStoresAnOrdinaryCashierWithAHashedPassword() {
        ScriptedMessageBoxes boxes;
        type("txtAUsername", QStringLiteral("Zoë D'Arcy"));
        type("txtAPassword", QStringLiteral("p'w Ü"));
        click("cmdAddUser");
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(listed(), (QStringList{"Kim", "O'Neil", "Zoë D'Arcy"}));
        QVERIFY(field("txtAUsername")->text().isEmpty());
        QVERIFY(field("txtAPassword")->text().isEmpty());

        Statement row(db(), "SELECT Password, Email, SuperAdmin FROM tblUsers WHERE UserName = ?");
        // The bound name differs in case from the one typed, and the test expects the row to be
        // found anyway.
        row.bind(1, QStringLiteral("zoë d'arcy"));
        QVERIFY(row.next());
        // The stored value must differ from the plain password and still verify against it. A NULL
        // Email means no address was given, and SuperAdmin "0" marks an ordinary cashier.
        QVERIFY(row.text(0) != QStringLiteral("p'w Ü"));
        QVERIFY(password::verify(row.text(0), QStringLiteral("p'w Ü")));
        QVERIFY(row.isNull(1));
        QCOMPARE(row.text(2), QStringLiteral("0"));
        // The login accepts the password exactly as typed and rejects it in another case, so
        // passwords compare case-sensitively while names do not.
        QCOMPARE(checkLogin(db(), QStringLiteral("Zoë D'Arcy"), QStringLiteral("p'w Ü")).outcome,
                 LoginCheck::Outcome::Success);
        QCOMPARE(checkLogin(db(), QStringLiteral("Zoë D'Arcy"), QStringLiteral("P'W Ü")).outcome,
                 LoginCheck::Outcome::WrongPassword);
    }

    // Submitting the account's own current name, in any case, counts as taken, just as another
    // account's name does.
    void ownRenameRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << kInvalidName;
        QTest::newRow("own name unchanged") << "Admin" << taken("Admin");
        QTest::newRow("own name in other case") << "ADMIN" << taken("ADMIN");
        QTest::newRow("a cashier's name") << "kim" << taken("kim");
        QTest::newRow("a name with a quote") << "O'NEIL" << taken("O'NEIL");
    }
    void ownRenameRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QStringList before = accountRows(db());
        ScriptedMessageBoxes boxes;
        type("txtUsername", name);
        click("cmdUsername");
        checkBox(boxes, Icon::Exclamation, message);
        QCOMPARE(focused(), QStringLiteral("txtUsername"));
        QCOMPARE(accountRows(db()), before);
        // A refused rename leaves the session and the label with the name as typed at login.
        QCOMPARE(desk->session().userName, QStringLiteral("admin"));
        QCOMPARE(deskUser(), QStringLiteral("Logged In : admin"));
    }

    // On success the session and the label take the new name as typed, and the administrator flag
    // is kept. The stored record keeps its SuperAdmin value, its address and its password hash;
    // only the name changes.
    void ownRenameCarriesTheLoginAlong() {
        ScriptedMessageBoxes boxes;
        type("txtUsername", QStringLiteral("Boss O'Hara"));
        click("cmdUsername");
        checkBox(boxes, Icon::Information, QStringLiteral("Username sucessfully updated!"));
        QCOMPARE(desk->session().userName, QStringLiteral("Boss O'Hara"));
        QCOMPARE(deskUser(), QStringLiteral("Logged In : Boss O'Hara"));
        QVERIFY2(!desk->isEnabled(), "the desk stays disabled while Users is open");
        QVERIFY(desk->session().isAdministrator);
        QVERIFY(!users::find(db(), QStringLiteral("Admin")));
        const std::optional<UserRecord> renamed = users::find(db(), QStringLiteral("boss o'hara"));
        QVERIFY(renamed);
        QCOMPARE(renamed->UserName, QStringLiteral("Boss O'Hara"));
        QCOMPARE(renamed->SuperAdmin, QStringLiteral("1"));
        QCOMPARE(renamed->Email, QStringLiteral("admin@cafe.test"));
        QVERIFY(password::verify(renamed->Password, QStringLiteral("Secret1")));

        // Later own-record operations find the account under its new name.
        type("txtOldPassword", QStringLiteral("Secret1"));
        type("txtNewPassword", QStringLiteral("Next2"));
        click("cmdPassword");
        // A second box has now been shown, so only the latest text is compared.
        QCOMPARE(boxes.lastText(), QStringLiteral("Password sucessfully updated!"));
        QCOMPARE(checkLogin(db(), QStringLiteral("Boss O'Hara"), QStringLiteral("Next2")).outcome,
                 LoginCheck::Outcome::Success);
        // The administrator never appears in the list, so a rename of the own account leaves it
        // unchanged.
        QCOMPARE(listed(), (QStringList{"Kim", "O'Neil"}));
    }

    // The old password is compared case-sensitively, and an empty one counts as wrong rather than
    // invalid. With both fields wrong, the old-password message and focus win; an empty new
    // password is reported only after the old one matched.
    void ownPasswordRefusals_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("old wrong") << "nope"
                                   << "New1" << kWrongOld << "txtOldPassword";
        QTest::newRow("old in other case") << "secret1"
                                           << "New1" << kWrongOld << "txtOldPassword";
        QTest::newRow("old empty") << ""
                                   << "New1" << kWrongOld << "txtOldPassword";
        QTest::newRow("both wrong: old first") << "nope"
                                               << "" << kWrongOld << "txtOldPassword";
        QTest::newRow("new empty") << "Secret1"
                                   << "" << kEmptyNew << "txtNewPassword";
    }
    void ownPasswordRefusals() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const QStringList before = accountRows(db());
        ScriptedMessageBoxes boxes;
        type("txtOldPassword", oldPassword);
        type("txtNewPassword", newPassword);
        click("cmdPassword");
        checkBox(boxes, Icon::Exclamation, message);
        QCOMPARE(focused(), focus);
        QCOMPARE(accountRows(db()), before);
    }

    // A successful change clears both fields. Afterwards the stored hash verifies the new password
    // and no longer verifies the old one.
    void ownPasswordIsStoredAsAHash() {
        ScriptedMessageBoxes boxes;
        type("txtOldPassword", QStringLiteral("Secret1"));
        type("txtNewPassword", QStringLiteral("It's new"));
        click("cmdPassword");
        checkBox(boxes, Icon::Information, QStringLiteral("Password sucessfully updated!"));
        QVERIFY(field("txtOldPassword")->text().isEmpty());
        QVERIFY(field("txtNewPassword")->text().isEmpty());
        const QString stored = users::find(db(), QStringLiteral("Admin"))->Password;
        QVERIFY(stored != QStringLiteral("It's new"));
        QVERIFY(password::verify(stored, QStringLiteral("It's new")));
        QVERIFY(!password::verify(stored, QStringLiteral("Secret1")));
    }

    // An empty address is stored and shown as "(None)"; any other text, even one that is not an
    // address, is stored as typed.
    void emailIsStoredAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "(None)";
        QTest::newRow("an address") << "owner@corner.test"
                                    << "owner@corner.test";
        QTest::newRow("not an address, quote") << "ask O'Neil"
                                               << "ask O'Neil";
    }
    void emailIsStoredAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ScriptedMessageBoxes boxes;
        type("txtEmail", typed);
        click("cmdUpdate");
        checkBox(boxes, Icon::Information, QStringLiteral("Email sucessfully updated!"));
        // The field is refilled with the stored value, so an empty entry turns into "(None)" on
        // screen.
        QCOMPARE(field("txtEmail")->text(), stored);
        QCOMPARE(users::find(db(), QStringLiteral("Admin"))->Email, stored);
    }

    // Choosing a cashier copies the name into txtEUsername and enables the group. Text already
    // typed into the cashier password fields is left as it was.
    void choosingACashierEnablesTheGroup() {
        type("txtEOldPassword", QStringLiteral("kept"));
        choose(QStringLiteral("O'Neil"));
        QCOMPARE(field("txtEUsername")->text(), QStringLiteral("O'Neil"));
        QVERIFY(editButtonsEnabled());
        QCOMPARE(field("txtEOldPassword")->text(), QStringLiteral("kept"));
    }

    // Only a click or a move with the keys chooses; the focus arriving in the list does not.
    void focusingTheListChoosesNoOne() {
        // The Tab step relies on lisUsers coming right after cmdAddUser in the window's focus
        // order.
        auto* list = child<QListWidget>(window, "lisUsers");
        auto* before = button("cmdAddUser");
        before->setFocus();
        QCOMPARE(focused(), QStringLiteral("cmdAddUser"));
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("lisUsers"));
        list->setFocus();
        // Letting pending events run means any focus handler has acted before the test checks that
        // nothing was chosen.
        QCoreApplication::processEvents();
        QVERIFY(!editButtonsEnabled());
        QCOMPARE(field("txtEUsername")->text(), QString());
        QVERIFY(list->selectedItems().isEmpty());

        // A key move changes the current item, and that counts as choosing: the group is enabled
        // and the name field shows the new current item.
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(editButtonsEnabled());
        QCOMPARE(field("txtEUsername")->text(), list->currentItem()->text());
    }

    void passwordFieldsShowAStarPerCharacter() {
        for (const char* name : {"txtOldPassword", "txtNewPassword", "txtEOldPassword",
                                 "txtENewPassword", "txtAPassword"}) {
            QLineEdit* password = field(name);
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            // The style must draw '*' as the password character, so three typed characters display
            // as "***" while text() keeps the plain value.
            QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  password),
                     int('*'));
            type(name, QStringLiteral("pw1"));
            QCOMPARE(password->displayText(), QStringLiteral("***"));
            QCOMPARE(password->text(), QStringLiteral("pw1"));
        }
    }

    // A cashier's own name in any case counts as taken, and so does the administrator's name.
    void cashierRenameRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << kInvalidName;
        QTest::newRow("own name unchanged") << "Kim" << taken("Kim");
        QTest::newRow("own name in other case") << "KIM" << taken("KIM");
        QTest::newRow("the administrator's name") << "admin" << taken("admin");
        QTest::newRow("another cashier, quote") << "o'neil" << taken("o'neil");
    }
    void cashierRenameRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The cashier is chosen before the snapshot so that only the rename attempt is measured.
        choose(QStringLiteral("Kim"));
        const QStringList before = accountRows(db());
        ScriptedMessageBoxes boxes;
        type("txtEUsername", name);
        click("cmdEUsername");
        checkBox(boxes, Icon::Exclamation, message);
        QCOMPARE(focused(), QStringLiteral("txtEUsername"));
        QCOMPARE(accountRows(db()), before);
        // The group stays enabled after a refusal so the name can be corrected and submitted
        // again.
        QVERIFY(editButtonsEnabled());
    }

    // The password fields are filled only to show that a successful rename clears them along with
    // the name.
    void cashierRename() {
        choose(QStringLiteral("O'Neil"));
        type("txtEOldPassword", QStringLiteral("x"));
        type("txtENewPassword", QStringLiteral("y"));
        ScriptedMessageBoxes boxes;
        type("txtEUsername", QStringLiteral("O'Brien"));
        click("cmdEUsername");
        checkBox(boxes, Icon::Information, QStringLiteral("Username sucessfully updated!"));
        QCOMPARE(listed(), (QStringList{"Kim", "O'Brien"}));
        for (const char* name : {"txtEUsername", "txtEOldPassword", "txtENewPassword"})
            QVERIFY(field(name)->text().isEmpty());
        // After success no cashier is chosen, so the group is disabled. The password is kept under
        // the new name, and the administrator's own session is untouched.
        QVERIFY(!editButtonsEnabled());
        QVERIFY(!users::find(db(), QStringLiteral("O'Neil")));
        QCOMPARE(checkLogin(db(), QStringLiteral("O'Brien"), QStringLiteral("quote'pw")).outcome,
                 LoginCheck::Outcome::Success);
        QCOMPARE(desk->session().userName, QStringLiteral("admin"));
        QCOMPARE(deskUser(), QStringLiteral("Logged In : admin"));
    }

    // The administrator's password is not accepted for a cashier. "PASS" fails because Kim's
    // password is "pass" and the comparison is case-sensitive.
    void cashierPasswordRefusals_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("administrator's password is not the cashier's")
            << "Secret1"
            << "n" << kWrongOld << "txtEOldPassword";
        QTest::newRow("both wrong: old first") << "PASS"
                                               << "" << kWrongOld << "txtEOldPassword";
        QTest::newRow("new empty") << "pass"
                                   << "" << kEmptyNew << "txtENewPassword";
    }
    void cashierPasswordRefusals() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        choose(QStringLiteral("Kim"));
        const QStringList before = accountRows(db());
        ScriptedMessageBoxes boxes;
        type("txtEOldPassword", oldPassword);
        type("txtENewPassword", newPassword);
        click("cmdEPassword");
        checkBox(boxes, Icon::Exclamation, message);
        QCOMPARE(focused(), focus);
        QCOMPARE(accountRows(db()), before);
    }

    // Success clears the group and disables it. Only the chosen cashier changes: O'Neil's old
    // password stops working while Kim's "pass" still logs in.
    void cashierPasswordNeedsTheCurrentOne() {
        choose(QStringLiteral("O'Neil"));
        ScriptedMessageBoxes boxes;
        type("txtEOldPassword", QStringLiteral("quote'pw"));
        type("txtENewPassword", QStringLiteral("fresh"));
        click("cmdEPassword");
        checkBox(boxes, Icon::Information, QStringLiteral("Password sucessfully updated!"));
        for (const char* name : {"txtEUsername", "txtEOldPassword", "txtENewPassword"})
            QVERIFY(field(name)->text().isEmpty());
        QVERIFY(!editButtonsEnabled());
        QCOMPARE(listed(), (QStringList{"Kim", "O'Neil"}));
        QCOMPARE(checkLogin(db(), QStringLiteral("O'Neil"), QStringLiteral("fresh")).outcome,
                 LoginCheck::Outcome::Success);
        QCOMPARE(checkLogin(db(), QStringLiteral("O'Neil"), QStringLiteral("quote'pw")).outcome,
                 LoginCheck::Outcome::WrongPassword);
        QCOMPARE(checkLogin(db(), QStringLiteral("Kim"), QStringLiteral("pass")).outcome,
                 LoginCheck::Outcome::Success);
    }

    // Enter presses the button beside the field, and never deletes: on Delete User itself it
    // only asks, and Enter on the question keeps the account.
    void enterPressesTheButtonBesideTheField_data() {
        // With Kim chosen and nothing typed, txtUsername still holds "admin" and txtEUsername
        // holds "Kim", so both renames are refused as taken. The empty old-password fields give
        // kWrongOld, and the empty add fields give the empty-field message.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        const QString emptyAdd =
            QStringLiteral("Invalid Username or Password! Please fill fields correctly.");
        QTest::newRow("own name") << "txtUsername" << taken("admin");
        QTest::newRow("own old password") << "txtOldPassword" << kWrongOld;
        QTest::newRow("own new password") << "txtNewPassword" << kWrongOld;
        // txtEmail still holds the stored address, so the update writes the same value and the
        // snapshot comparison below still holds.
        QTest::newRow("e-mail") << "txtEmail"
                                << "Email sucessfully updated!";
        QTest::newRow("cashier's name") << "txtEUsername" << taken("Kim");
        QTest::newRow("cashier's old password") << "txtEOldPassword" << kWrongOld;
        QTest::newRow("cashier's new password") << "txtENewPassword" << kWrongOld;
        QTest::newRow("new name") << "txtAUsername" << emptyAdd;
        QTest::newRow("new password") << "txtAPassword" << emptyAdd;
        // Enter in the list presses nothing, so no box is expected.
        QTest::newRow("the list") << "lisUsers"
                                  << "";
        QTest::newRow("Delete User holding the focus")
            << "cmdDeleteUser"
            << "Are you sure you want to delete the selected user?";
    }
    void enterPressesTheButtonBesideTheField() {
        QFETCH(QString, focus);
        QFETCH(QString, message);
        choose(QStringLiteral("Kim"));
        const QStringList before = accountRows(db());
        ScriptedMessageBoxes boxes;
        // The scripted Enter answers the delete question only; every other row shows at most an Ok
        // box.
        boxes.answerNext(ScriptedMessageBoxes::Enter);
        child<QWidget>(window, focus)->setFocus();
        pressKey(window, Qt::Key_Return);
        QCOMPARE(boxes.lastText(), message);
        // The list row must show no box at all; every other row shows exactly one.
        QCOMPARE(boxes.shown.size(), message.isEmpty() ? 0 : 1);
        // Holds for every row, including the update of the e-mail address and the delete question
        // answered with Enter.
        QCOMPARE(accountRows(db()), before);
    }

    // The question offers Yes and No with No as the default, which is why the Enter reply keeps
    // the account just as No does.
    void deleteAsksFirst_data() {
        QTest::addColumn<ScriptedMessageBoxes::Reply>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("No keeps the account") << ScriptedMessageBoxes::Reply(Answer::No) << false;
        QTest::newRow("Enter keeps the account") << ScriptedMessageBoxes::Enter << false;
        QTest::newRow("Yes deletes it") << ScriptedMessageBoxes::Reply(Answer::Yes) << true;
    }
    void deleteAsksFirst() {
        QFETCH(ScriptedMessageBoxes::Reply, answer);
        QFETCH(bool, deleted);
        choose(QStringLiteral("O'Neil"));
        ScriptedMessageBoxes boxes;
        boxes.answerNext(answer);
        click("cmdDeleteUser");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().buttons, Buttons::YesNo);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Are you sure you want to delete the selected user?"));
        QCOMPARE(users::find(db(), QStringLiteral("O'Neil")).has_value(), !deleted);
        // Deleting empties the choice: the group is disabled and the name field cleared. Keeping
        // the account leaves O'Neil chosen and the group enabled.
        QCOMPARE(listed(), deleted ? QStringList{"Kim"} : (QStringList{"Kim", "O'Neil"}));
        QCOMPARE(editButtonsEnabled(), !deleted);
        QCOMPARE(field("txtEUsername")->text().isEmpty(), deleted);
        // Deleting one cashier leaves both the other cashier and the administrator in place.
        QVERIFY(users::find(db(), QStringLiteral("Kim")));
        QVERIFY(users::find(db(), QStringLiteral("Admin")));
    }

    // An added account must not leave the Edit Users buttons acting on nothing.
    void addingKeepsTheChosenCashier() {
        // Kim is chosen before the add, so the test can check that the choice survives the list
        // being refilled.
        choose(QStringLiteral("Kim"));
        type("txtAUsername", QStringLiteral("Lee"));
        type("txtAPassword", QStringLiteral("lee"));
        click("cmdAddUser");
        QCOMPARE(listed(), (QStringList{"Kim", "Lee", "O'Neil"}));
        QVERIFY(editButtonsEnabled());
        // The current item must still be Kim after the new name is sorted in, otherwise the group
        // would act on another account.
        QCOMPARE(child<QListWidget>(window, "lisUsers")->currentItem()->text(),
                 QStringLiteral("Kim"));
        ScriptedMessageBoxes boxes;
        // The delete that follows must act on Kim, the cashier still chosen, and leave Lee and
        // O'Neil in the list.
        click("cmdDeleteUser");
        QVERIFY(!users::find(db(), QStringLiteral("Kim")));
        QCOMPARE(listed(), (QStringList{"Lee", "O'Neil"}));
    }
};

// QTEST_MAIN creates the QApplication the widgets need, then runs every private slot, and every
// data row of the data-driven slots, with init before each.
QTEST_MAIN(UsersTest)
#include "tst_users.moc"

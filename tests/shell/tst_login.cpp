/*
 * Tests the login window and the desk's session around it. init stores an administrator and a
 * cashier and opens the desk, which asks for a login, so every test starts at a visible login
 * window over a disabled desk. A login is typed in and then the opening-shift prompt is answered;
 * a logout answers the closing-shift prompt. The tests cover refusal messages and focus, the wait
 * after repeated wrong passwords, name case, admin-only labels, and logout closing the log and its
 * edit window without storing. They also cover the exit question, keys on the login window and
 * link underlining. ScriptedMessageBoxes records each box and supplies answers, and EndRecorder
 * counts requests to end the application.
 */
#include "records/frmEditBill.h"
#include "records/frmLog.h"
#include "shell/frmLogin.h"
#include "shell/frmQuillmere.h"
#include "store/AppConfig.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Shifts.h"
#include "store/Users.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ShiftWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>

using MessageBoxes::Answer;
using MessageBoxes::Icon;

class LoginTest : public WindowTest {
    Q_OBJECT

    frmQuillmere* mainWindow = nullptr;
    // Reassigned after each logout, because a fresh login window then appears.
    frmLogin* login = nullptr;

    // The shift prompt is answered even after a refused login. keysOnTheLoginWindow uses the
    // result of answerOpenShift to tell whether the prompt appeared at all.
    void typeAndLogin(const QString& name, const QString& pass) {
        shiftwindows::typeLogin(login, name, pass);
        // A good login asks for the opening float of the shift it opens.
        shiftwindows::answerOpenShift();
    }
    // The session of `name` in the shift open at this till.
    Session inOpenShift(const QString& name, bool admin) {
        // The till name comes from the config in the application folder. Without an open shift the
        // number is -1, so a login that opened no shift fails the comparison.
        const QString till = AppConfig::load(QCoreApplication::applicationDirPath()).tillName;
        const std::optional<ShiftRecord> open = shifts::openAt(db(), till);
        return Session{name, admin, till, open ? open->ShiftNo : -1};
    }
    QString mainLabel(const char* name) { return child<QLabel>(mainWindow, name)->text(); }
    bool mainLabelShown(const char* name) { return child<QLabel>(mainWindow, name)->isVisible(); }
    // Logs out, counting the drawer as expected; the Z report is not printed.
    void clickLogout(ScriptedMessageBoxes& boxes) {
        QTest::mouseClick(child<QLabel>(mainWindow, "lblLogout"), Qt::LeftButton);
        QVERIFY(shiftwindows::answerCloseShift(boxes, shiftwindows::expectedShown()));
        // Runs pending deleteLater calls so that windows closed by the logout are really deleted
        // before QPointers or visible windows are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Each of bills 1 and 2 as its fields joined by "|". value() throws if a bill is missing.
    QStringList storedBills() {
        QStringList rows;
        for (qint64 billNo = 1; billNo <= 2; ++billNo)
            rows << fieldsOf(bills::find(db(), billNo).value()).join(QLatin1Char('|'));
        return rows;
    }

private slots:
    void init() {
        // The administrator has flag "1" and the cashier "0", and each password is stored hashed.
        users::insert(db(), {QStringLiteral("Admin"), hashedOnce(QStringLiteral("Secret1")),
                             QStringLiteral("admin@example.com"), QStringLiteral("1")});
        users::insert(db(), {QStringLiteral("Kim"), hashedOnce(QStringLiteral("pass")),
                             QStringLiteral("(None)"), QStringLiteral("0")});
        // Built with default settings. askForLogin shows the login window and leaves the desk
        // disabled until someone logs in.
        mainWindow = new frmQuillmere(db(), ShopSettings{});
        mainWindow->show();
        mainWindow->askForLogin();
        login = visibleWindow<frmLogin>();
        QApplication::setActiveWindow(login);
    }

    // A refused name puts focus on the name field, and a refused password puts it on the password
    // field. A name with quotes is just an unknown name. Passwords compare with case, unlike
    // names.
    void refusedLoginsSayWhyAndKeepTheFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString unknown =
            QStringLiteral("Invalid username! Please enter a correct username.");
        const QString wrong = QStringLiteral("Usename or Password error. Please retry again");
        QTest::newRow("unknown name") << "Bob"
                                      << "pass" << unknown << "txtUsername";
        QTest::newRow("empty name") << ""
                                    << "" << unknown << "txtUsername";
        QTest::newRow("quote in name") << "Kim' OR '1'='1"
                                       << "x" << unknown << "txtUsername";
        QTest::newRow("wrong password") << "Kim"
                                        << "nope" << wrong << "txtPassword";
        QTest::newRow("password in other case") << "Admin"
                                                << "secret1" << wrong << "txtPassword";
        QTest::newRow("empty password") << "Admin"
                                        << "" << wrong << "txtPassword";
    }
    void refusedLoginsSayWhyAndKeepTheFields() {
        QFETCH(QString, name);
        QFETCH(QString, pass);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedMessageBoxes boxes;
        typeAndLogin(name, pass);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(child<QLineEdit>(login, "txtUsername")->text(), name);
        QCOMPARE(child<QLineEdit>(login, "txtPassword")->text(), pass);
        QVERIFY(login->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        // No session is set after a refusal.
        QCOMPARE(mainWindow->session(), Session{});
    }

    // While a name waits, the window says how long, and even the right password does not log in.
    void throttledNameIsToldTheWait() {
        // Five wrong passwords are typed at the fixed moment, then the right one ten seconds
        // later. That attempt is refused with 20 s still to wait, so the wait runs 30 s from the
        // failures. The lower-case name is held too, so the wait is kept per name regardless of
        // case.
        FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC));
        ScriptedMessageBoxes boxes;
        for (int i = 0; i < 5; ++i)
            typeAndLogin("Kim", "nope");
        QCOMPARE(boxes.lastText(), QStringLiteral("Usename or Password error. Please retry again"));
        clock.set(clock.now().addSecs(10));
        typeAndLogin("kim", "pass");
        QCOMPARE(boxes.shown.size(), 6);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Too many wrong passwords for this name. Try again in 20 s."));
        QVERIFY(login->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(mainWindow->session(), Session{});
        clock.set(clock.now().addSecs(20));
        typeAndLogin("kim", "pass");
        QCOMPARE(boxes.shown.size(), 6);
        // Twenty seconds on the wait is over. The login opens a shift, shows no box, and the
        // session keeps the name as typed.
        QCOMPARE(mainWindow->session(), inOpenShift("kim", false));
    }

    void successfulLoginOpensTheDesk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << "Admin"
                                       << "Secret1" << true;
        QTest::newRow("administrator in other case") << "aDMIN"
                                                     << "Secret1" << true;
        QTest::newRow("cashier") << "kim"
                                 << "pass" << false;
    }
    void successfulLoginOpensTheDesk() {
        QFETCH(QString, typed);
        QFETCH(QString, pass);
        QFETCH(bool, admin);
        ScriptedMessageBoxes boxes;
        // Before any login the settings and user-management labels are hidden. After it, settings
        // show for everyone and user management only for an administrator.
        QVERIFY(!mainLabelShown("lblSettings"));
        QVERIFY(!mainLabelShown("lblManageUsers"));
        typeAndLogin(typed, pass);
        QVERIFY(boxes.shown.isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(!visibleWindow<frmLogin>());
        QVERIFY(mainWindow->isEnabled());
        QCOMPARE(mainWindow->session(), inOpenShift(typed, admin));
        QVERIFY(mainWindow->session().shiftNo > 0);
        QCOMPARE(mainLabel("lblUser"), QStringLiteral("Logged In : ") + typed);
        QVERIFY(mainLabelShown("lblSettings"));
        QCOMPARE(mainLabelShown("lblManageUsers"), admin);
    }

    void logoutReturnsToAFreshLogin() {
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        QCoreApplication::processEvents();
        auto* logout = child<QLabel>(mainWindow, "lblLogout");
        // Entering the logout label underlines it. After logout it is no longer underlined, and
        // the next login window starts with empty fields.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(logout, &enter);
        QVERIFY(logout->font().underline());
        QTest::mouseClick(logout, Qt::LeftButton);
        QVERIFY(shiftwindows::answerCloseShift(boxes, shiftwindows::expectedShown()));
        QCoreApplication::processEvents();
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(mainLabel("lblUser"), QStringLiteral("Logged In : (None)"));
        QVERIFY(!mainLabelShown("lblSettings"));
        QVERIFY(!mainLabelShown("lblManageUsers"));
        QVERIFY(!child<QLabel>(mainWindow, "lblLogout")->font().underline());
        QCOMPARE(mainWindow->session(), Session{});
        login = visibleWindow<frmLogin>();
        QVERIFY(login);
        QVERIFY(login->isEnabled());
        QVERIFY(child<QLineEdit>(login, "txtUsername")->text().isEmpty());
        QVERIFY(child<QLineEdit>(login, "txtPassword")->text().isEmpty());

        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QCoreApplication::processEvents();
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(!mainLabelShown("lblManageUsers"));
        QVERIFY(mainLabelShown("lblSettings"));
    }

    void closingTheDeskAsksFirst() {
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        // Enter answers No: a stray key after the close box keeps the till running.
        boxes.answerNext(ScriptedMessageBoxes::Enter);
        // close() returns false when the exit question is refused. The desk stays open with the
        // same session, and nothing ends.
        QVERIFY(!mainWindow->close());
        QCOMPARE(boxes.last().text, QStringLiteral("Are you sure do you want to exit?"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().buttons, MessageBoxes::Buttons::YesNo);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(mainWindow->session().userName, QStringLiteral("Kim"));
        QCOMPARE(ends.count, 0);

        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));

        // Yes closes the desk and ends the application once, after a second, identical question.
        boxes.answerNext(Answer::Yes);
        QVERIFY(mainWindow->close());
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().text, QStringLiteral("Are you sure do you want to exit?"));
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(ends.count, 1);
    }

    // Nobody logged in (before the first login and after a logout): the close box does nothing.
    void closingTheDeskWithNobodyLoggedInIsIgnored() {
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        QVERIFY(!mainWindow->isEnabled());
        // With the desk disabled, close is refused silently and nothing ends.
        QVERIFY(!mainWindow->close());
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(ends.count, 0);

        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QCoreApplication::processEvents();
        clickLogout(boxes);
        // The Z report's print question alone; the close box then adds nothing.
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(!mainWindow->isEnabled());
        QVERIFY(!mainWindow->close());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(mainWindow->isVisible());
        QVERIFY(visibleWindow<frmLogin>());
        QCOMPARE(ends.count, 0);
    }

    void logoutClosesTheLogAndItsEditWindowUnstored_data() {
        QTest::addColumn<bool>("editing");
        QTest::newRow("log alone") << false;
        QTest::newRow("log with a bill being edited") << true;
    }
    void logoutClosesTheLogAndItsEditWindowUnstored() {
        QFETCH(bool, editing);
        // Two sample bills are stored and their fields captured, so the test can prove that logout
        // stores nothing from the log or the edit window.
        addSampleBills(db(), 2);
        const QStringList before = storedBills();
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        QCoreApplication::processEvents();
        QTest::mouseClick(child<QPushButton>(mainWindow, "cmdTransactionLog"), Qt::LeftButton);
        QPointer<frmLog> log = visibleWindow<frmLog>();
        QVERIFY(log);
        QVERIFY(mainWindow->isEnabled());
        QPointer<frmEditBill> edit;
        if (editing) {
            // Editing the first row disables the log, and the cashier name is changed in the edit
            // window without saving.
            pickRow(child<QTableView>(log, "lisData"), 0);
            QTest::mouseClick(child<QPushButton>(log, "cmdEdit"), Qt::LeftButton);
            edit = visibleWindow<frmEditBill>();
            QVERIFY(edit);
            QVERIFY(!log->isEnabled());
            auto* cashier = child<QLineEdit>(edit, "txtCashier");
            cashier->clear();
            QTest::keyClicks(cashier, QStringLiteral("Changed"));
        }

        clickLogout(boxes);
        // Both QPointers are null, so the windows were deleted, not just hidden.
        QVERIFY(!log);
        QVERIFY(!edit);
        QVERIFY(!visibleWindow<frmLog>());
        QVERIFY(!visibleWindow<frmEditBill>());
        // Only the Z report's print question: nothing asks about the log or the edits.
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.lastText().contains(QStringLiteral("Print the Z report?")));
        QCOMPARE(storedBills(), before);
        QVERIFY(!mainWindow->isEnabled());
        login = visibleWindow<frmLogin>();
        QVERIFY(login);

        // The next cashier gets a log of their own.
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QCoreApplication::processEvents();
        QTest::mouseClick(child<QPushButton>(mainWindow, "cmdTransactionLog"), Qt::LeftButton);
        // The second login opens exactly one log, enabled, rather than reusing the old disabled
        // one.
        QCOMPARE(visibleWindows<frmLog>().size(), 1);
        QVERIFY(visibleWindow<frmLog>()->isEnabled());
        QCOMPARE(storedBills(), before);
    }

    void passwordShowsAStarPerCharacter() {
        auto* password = child<QLineEdit>(login, "txtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The style's password character must be '*'. displayText shows one star per typed
        // character while text() keeps what was typed.
        QCOMPARE(
            password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            int('*'));
        QTest::keyClicks(password, QStringLiteral("Se1"));
        QCOMPARE(password->displayText(), QStringLiteral("***"));
        QCOMPARE(password->text(), QStringLiteral("Se1"));
    }

    // Enter in either field logs in; Escape leaves the only way in where it is.
    void keysOnTheLoginWindow_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("Enter in the name") << "txtUsername" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter in the password")
            << "txtPassword" << int(Qt::Key_Enter) << true;
        QTest::newRow("Escape") << "txtPassword" << int(Qt::Key_Escape) << false;
    }
    void keysOnTheLoginWindow() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, loggedIn);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        QTest::keyClicks(child<QLineEdit>(login, "txtUsername"), QStringLiteral("Kim"));
        QTest::keyClicks(child<QLineEdit>(login, "txtPassword"), QStringLiteral("pass"));
        child<QLineEdit>(login, field)->setFocus();
        // Focus is placed on the row's field before the key. Return and keypad Enter log in
        // through the shift prompt. Escape neither logs in, ends the application nor closes the
        // login window.
        pressKey(login, Qt::Key(key));
        QCoreApplication::processEvents();
        QCOMPARE(shiftwindows::answerOpenShift(), loggedIn);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(ends.count, 0);
        QCOMPARE(mainWindow->isEnabled(), loggedIn);
        QCOMPARE(mainWindow->session().userName, loggedIn ? QStringLiteral("Kim") : QString());
        QCOMPARE(visibleWindow<frmLogin>() != nullptr, !loggedIn);
    }

    void exitEndsWithoutAQuestion() {
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        // Exit on the login window ends the application without asking.
        QTest::mouseClick(child<QPushButton>(login, "cmdExit"), Qt::LeftButton);
        QCOMPARE(ends.count, 1);
        QVERIFY(boxes.shown.isEmpty());
    }

    void linkLabelsUnderlineOnHover() {
        auto* logout = child<QLabel>(mainWindow, "lblLogout");
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(logout, &enter);
        QVERIFY(logout->font().underline());
        // A plain Enter event on the header label removes the logout label's underline, as moving
        // from one link to another label would.
        QEvent overHeader(QEvent::Enter);
        QCoreApplication::sendEvent(child<QLabel>(mainWindow, "imgHeader"), &overHeader);
        QVERIFY(!logout->font().underline());
    }
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"

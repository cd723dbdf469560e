/*
 * Drives the till's shift windows through the main desk window (frmQuillmere) the way a cashier
 * would. Each test starts at the login window that init brings up, types a name and password, then
 * answers the Open Shift, Close Shift, report and Shifts windows with keys and clicks. Every
 * dialog box a test raises goes to a ScriptedMessageBoxes object, so tests check the box count,
 * icon and text, and queue the next answer with answerNext before the click that raises it. Shift
 * rows are also written and read directly through the shifts store functions on db(), both to set
 * up an earlier state and to check what a window stored. The till name is set in QUILLMERE_TILL
 * for the whole run, and every shift here is at that one till, so openAtTill finds whichever shift
 * is open.
 */
#include "shell/frmCloseShift.h"
#include "shell/frmLogin.h"
#include "shell/frmOpenShift.h"
#include "shell/frmQuillmere.h"
#include "shell/frmShiftReport.h"
#include "shell/frmShifts.h"
#include "store/Shifts.h"
#include "store/ShopSettings.h"
#include "store/UserRights.h"
#include "store/Users.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ShiftWindows.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using MessageBoxes::Answer;
using MessageBoxes::Icon;

namespace {
// Till name used for the environment variable, for every shift opened directly in the store and
// for each expected Session, so these checks all agree on one till.
const QString kTill = QStringLiteral("Front");
// Fixed opening time for shifts created in the store, so closing times follow from it:
// closedShiftOf adds whole hours, and the carried-float case closes 600 seconds (ten minutes)
// later.
const QDateTime kMorning(QDate(2026, 3, 14), QTime(9, 0));

// Default settings with only the currency unit set, which is why amounts in labels, reports and
// messages are expected in forms such as "Rs 100".
ShopSettings rupees() {
    ShopSettings settings;
    settings.currencyUnit = QStringLiteral("Rs");
    return settings;
}
} // namespace

// Each test gets a new desk window created in init, and keeps the login window that desk shows in
// login; both are plain pointers reassigned on every init.
class ShiftWindowsTest : public WindowTest {
    Q_OBJECT

    frmQuillmere* desk = nullptr;
    // The login window found right after askForLogin; a test that logs out and logs in again
    // reassigns it before the second login rather than reusing the first pointer.
    frmLogin* login = nullptr;

    // Fills in and submits the login form through the shiftwindows helper, then processes pending
    // events so that the window following the login is already showing when the test looks for it.
    void typeAndLogin(const QString& name, const QString& pass) {
        shiftwindows::typeLogin(login, name, pass);
        QCoreApplication::processEvents();
    }
    // Opens a shift straight in the store at kTill and kMorning, with no window involved; the
    // record comes back through the out parameter, and the result of shifts::open is not checked.
    ShiftRecord openShiftOf(const QString& cashier, double openingFloat) {
        ShiftRecord shift;
        shifts::open(db(), kTill, cashier, openingFloat, kMorning, shift);
        return shift;
    }
    // The shift open at kTill, if there is one; an empty optional means no shift is open there.
    std::optional<ShiftRecord> openAtTill() { return shifts::openAt(db(), kTill); }
    QString text(QWidget* window, const char* name) { return child<QLabel>(window, name)->text(); }
    // The report's value on the line labelled `label`; a null string when there is none.
    static QString reportValue(QWidget* report, const QString& label) {
        // Finds the line by its label in column 0 rather than by row number; rows whose first cell
        // has no item are skipped.
        auto* table = child<QTableWidget>(report, "lisReport");
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0) && table->item(row, 0)->text() == label)
                return table->item(row, 1)->text();
        }
        return {};
    }
    // Closes a shift of `cashier` at the till with that float, counted as `counted`.
    ShiftRecord closedShiftOf(const QString& cashier, double openingFloat, double counted,
                              int hoursLater) {
        // Opened at kMorning and closed hoursLater hours after it, so with 1 and then 2 hours the
        // second shift in the Shifts test closes last.
        const ShiftRecord shift = openShiftOf(cashier, openingFloat);
        DrawerCount count;
        count.total = counted;
        ShiftRecord closed;
        // Closed in a session of that same cashier at kTill, with the note "recounted" that the Z
        // report test reads back; the closed record is returned through the last argument.
        shifts::close(db(), shift.ShiftNo, count, QStringLiteral("recounted"),
                      Session{cashier, false, kTill}, kMorning.addSecs(hoursLater * 3600), &closed);
        return closed;
    }

private slots:
    // Set once, before any desk window exists, and removed in cleanupTestCase so it does not
    // outlive this test program.
    void initTestCase() { qputenv("QUILLMERE_TILL", kTill.toUtf8()); }
    void cleanupTestCase() { qunsetenv("QUILLMERE_TILL"); }

    // Admin gets a different last field from Kim and Lee; the tests expect Admin to close another
    // cashier's shift and see reports when Kim cannot.
    void init() {
        users::insert(db(), {QStringLiteral("Admin"), hashedOnce(QStringLiteral("Secret1")),
                             QStringLiteral("admin@example.com"), QStringLiteral("1")});
        users::insert(db(), {QStringLiteral("Kim"), hashedOnce(QStringLiteral("pass")),
                             QStringLiteral("(None)"), QStringLiteral("0")});
        users::insert(db(), {QStringLiteral("Lee"), hashedOnce(QStringLiteral("word")),
                             QStringLiteral("(None)"), QStringLiteral("0")});
        // A new desk with rupee settings is asked for a login straight away, and the test takes
        // the login window that appears.
        desk = new frmQuillmere(db(), rupees());
        desk->show();
        desk->askForLogin();
        login = visibleWindow<frmLogin>();
        // Makes the login window active before any keys are typed into it.
        QApplication::setActiveWindow(login);
    }

    // The float typed, or the one the last close counted, carried over unless changed.
    void loginOpensAShiftWithTheFloat_data() {
        QTest::addColumn<bool>("carried");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("openingFloat");
        // Each row gives whether Lee closed a shift first, what Kim types in the float field, and
        // the float expected on the shift that opens.
        QTest::newRow("typed") << false << "1500" << 1500.0;
        // Nothing typed: the field keeps Lee's counted 215.5, so that is the float stored.
        QTest::newRow("carried over") << true << QString() << 215.5;
        // Typing 300 over the carried 215.5 stores 300 rather than appending to it, because the
        // carried text starts selected.
        QTest::newRow("carried over, changed") << true << "300" << 300.0;
    }
    void loginOpensAShiftWithTheFloat() {
        QFETCH(bool, carried);
        QFETCH(QString, typed);
        QFETCH(double, openingFloat);
        ScriptedMessageBoxes boxes;
        if (carried) {
            // Lee's drawer is counted at 215.5, and that count is what Kim's Open Shift window
            // later offers.
            const ShiftRecord lees = openShiftOf(QStringLiteral("Lee"), 215.5);
            DrawerCount count;
            count.total = 215.5;
            QCOMPARE(shifts::close(db(), lees.ShiftNo, count, {}, Session{"Lee", false, kTill},
                                   kMorning.addSecs(600)),
                     shifts::CloseOutcome::Closed);
        }
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        auto* window = visibleWindow<frmOpenShift>();
        QVERIFY(window);
        QVERIFY(!visibleWindow<frmLogin>());
        // The desk stays disabled while Open Shift is showing and is enabled only once a shift
        // opens.
        QVERIFY(!desk->isEnabled());
        auto* field = child<QLineEdit>(window, "txtOpeningFloat");
        QCOMPARE(field->text(), carried ? QStringLiteral("215.5") : QString());
        QCOMPARE(child<QLabel>(window, "lblCarried")->isVisible(), carried);
        if (carried) {
            QCOMPARE(text(window, "lblCarried"),
                     QStringLiteral("Carried over from the last close: Rs 215.5"));
        }
        // Typing replaces the carried float: it starts selected.
        QTest::keyClicks(field, typed);
        pressKey(window, Qt::Key_Return);
        QCoreApplication::processEvents();

        // No box at all: a valid float opens the shift without asking anything.
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!visibleWindow<frmOpenShift>());
        QVERIFY(desk->isEnabled());
        const std::optional<ShiftRecord> open = openAtTill();
        QVERIFY(open);
        QCOMPARE(open->Cashier, QStringLiteral("Kim"));
        QCOMPARE(open->OpeningFloat, openingFloat);
        // The desk's session now holds the number of the shift just opened, and Close Shift
        // becomes available.
        QCOMPARE(desk->session(), (Session{"Kim", false, kTill, open->ShiftNo}));
        QVERIFY(child<QPushButton>(desk, "cmdCloseShift")->isEnabled());
    }

    void badFloatIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blank") << "";
        QTest::newRow("words") << "a lot";
        QTest::newRow("negative") << "-50";
    }
    void badFloatIsRefused() {
        QFETCH(QString, typed);
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        auto* window = visibleWindow<frmOpenShift>();
        QTest::keyClicks(child<QLineEdit>(window, "txtOpeningFloat"), typed);
        QTest::mouseClick(child<QPushButton>(window, "cmdOpen"), Qt::LeftButton);
        // Exactly one exclamation box mentioning the opening float; the window stays up, nothing
        // opens and the desk stays disabled.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QVERIFY(boxes.lastText().contains(QStringLiteral("opening float")));
        QVERIFY(window->isVisible());
        QVERIFY(!openAtTill());
        QVERIFY(!desk->isEnabled());
    }

    // A crash or a close without logout left the cashier's shift open: the login goes on with it.
    void sameCashierResumes_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as opened") << "Kim";
        // Kim's open shift is found whatever the case of the typed name, yet the session keeps the
        // name as typed, for example "kIM".
        QTest::newRow("other case") << "kIM";
    }
    void sameCashierResumes() {
        QFETCH(QString, typed);
        ScriptedMessageBoxes boxes;
        const ShiftRecord kims = openShiftOf(QStringLiteral("Kim"), 80);
        typeAndLogin(typed, QStringLiteral("pass"));
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!visibleWindow<frmOpenShift>());
        QVERIFY(desk->isEnabled());
        QCOMPARE(desk->session(), (Session{typed, false, kTill, kims.ShiftNo}));
        // The open record is reused unchanged; no new shift is opened.
        QCOMPARE(openAtTill(), std::optional<ShiftRecord>(kims));
    }

    void anotherCashiersShiftRefusesWithoutTheRight() {
        ScriptedMessageBoxes boxes;
        const ShiftRecord lees = openShiftOf(QStringLiteral("Lee"), 50);
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        // Kim may not close Lee's shift, so the login is refused with one warning naming Lee and
        // the time the shift opened, and Lee's shift is left open.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QVERIFY(boxes.lastText().startsWith(
            QStringLiteral("Lee's shift has been open at this till since %1.").arg(lees.OpenedAt)));
        QVERIFY(login->isVisible());
        QVERIFY(!visibleWindow<frmCloseShift>());
        QVERIFY(!desk->isEnabled());
        // An empty Session means nobody is logged in.
        QCOMPARE(desk->session(), Session{});
        QCOMPARE(openAtTill(), std::optional<ShiftRecord>(lees));
    }

    // Asked first; No leaves everything as it was, Yes counts Lee's drawer and then opens a shift
    // of the one logging in.
    void anotherCashiersShiftClosesWithTheRight() {
        ScriptedMessageBoxes boxes;
        const ShiftRecord lees = openShiftOf(QStringLiteral("Lee"), 50);
        // The question defaults to No; the answer is queued before the login that raises it.
        boxes.answerNext(Answer::No);
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Lee's shift")));
        QVERIFY(login->isVisible());
        QVERIFY(!visibleWindow<frmCloseShift>());
        QCOMPARE(openAtTill(), std::optional<ShiftRecord>(lees));

        // The same login again, this time answering Yes, which leads to counting Lee's drawer
        // instead of going back to the login.
        boxes.answerNext(Answer::Yes);
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        QVERIFY(visibleWindow<frmCloseShift>());
        QVERIFY(!login->isVisible());
        // Lee opened with 50 and no sales were recorded, so 50 is the expected amount, and
        // counting 50 closes with no difference.
        QCOMPARE(shiftwindows::expectedShown(), QStringLiteral("50"));
        QVERIFY(shiftwindows::answerCloseShift(boxes, QStringLiteral("50")));
        const std::optional<ShiftRecord> closed = shifts::find(db(), lees.ShiftNo);
        QVERIFY(!closed->isOpen());
        // The close is recorded as made by Admin, not by Lee, whose shift it was.
        QCOMPARE(closed->ClosedBy, QStringLiteral("Admin"));
        QCOMPARE(closed->Counted, 50.0);

        QVERIFY(!desk->isEnabled());
        // Lee's count of 50 is offered as the float for Admin's new shift, which is then opened
        // with 20 instead.
        QCOMPARE(child<QLineEdit>(visibleWindow<frmOpenShift>(), "txtOpeningFloat")->text(),
                 QStringLiteral("50"));
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("20")));
        QVERIFY(desk->isEnabled());
        QCOMPARE(openAtTill()->Cashier, QStringLiteral("Admin"));
        QCOMPARE(desk->session().shiftNo, openAtTill()->ShiftNo);
    }

    // Cancelling the count there goes back to the login, with Lee's shift still open.
    void cancellingAnotherCashiersCountReturnsToTheLogin() {
        ScriptedMessageBoxes boxes;
        const ShiftRecord lees = openShiftOf(QStringLiteral("Lee"), 50);
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        // A QPointer, so the window reads as null once it has been deleted.
        QPointer<frmCloseShift> window = visibleWindow<frmCloseShift>();
        QVERIFY(window);
        pressKey(window, Qt::Key_Escape);
        // Runs the pending deferred deletions now, so the window is gone before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(login->isVisible());
        QVERIFY(!desk->isEnabled());
        QCOMPARE(openAtTill(), std::optional<ShiftRecord>(lees));
    }

    // Logout counts the drawer: 5 short shows as such, needs a note, and closes once.
    void logoutWithADrawerFiveShort() {
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("100")));
        // Kept before logout, because the session is cleared once the shift closes.
        const qint64 shiftNo = desk->session().shiftNo;
        QTest::mouseClick(child<QLabel>(desk, "lblLogout"), Qt::LeftButton);
        QPointer<frmCloseShift> window = visibleWindow<frmCloseShift>();
        QVERIFY(window);
        QVERIFY(!desk->isEnabled());
        // Expected equals the opening float of 100, as nothing else was recorded on the shift.
        QCOMPARE(text(window, "lblExpected"), QStringLiteral("Rs 100"));
        QVERIFY(!child<QLabel>(window, "lblNoteNeeded")->isVisible());

        QTest::keyClicks(child<QLineEdit>(window, "txtCounted"), QStringLiteral("95"));
        QCOMPARE(text(window, "lblCounted"), QStringLiteral("Rs 95"));
        // 95 counted against 100 expected gives 95 - 100 = -5, shown in red as "Rs 5 short", and a
        // note becomes required.
        QCOMPARE(text(window, "lblDifference"), QStringLiteral("Rs 5 short"));
        QVERIFY(child<QLabel>(window, "lblDifference")->styleSheet().contains("red"));
        QVERIFY(child<QLabel>(window, "lblNoteNeeded")->isVisible());

        auto* close = child<QPushButton>(window, "cmdClose");
        QTest::mouseClick(close, Qt::LeftButton);
        // Closing without the note is refused with one box; focus moves to the note field and the
        // shift stays open.
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.lastText().contains(QStringLiteral("Write a note")));
        QVERIFY(window->isVisible());
        QCOMPARE(window->focusWidget(), child<QLineEdit>(window, "txtNote"));
        QVERIFY(shifts::find(db(), shiftNo)->isOpen());

        QTest::keyClicks(child<QLineEdit>(window, "txtNote"), QStringLiteral("gave change twice"));
        // No to printing the Z report; the shift still closes.
        boxes.answerNext(Answer::No);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.last().icon, Icon::Question);
        QVERIFY(boxes.lastText().contains(QStringLiteral("Print the Z report?")));
        // A second press before the window is gone stores nothing more.
        QTest::mouseClick(close, Qt::LeftButton);
        // Still two boxes: the extra press neither asks again nor stores a second close.
        QCOMPARE(boxes.shown.size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);

        // Exactly one closed shift, numbered Z 1 as the first close, with Difference stored as
        // counted minus expected (95 - 100 = -5).
        const std::vector<ShiftRecord> closed = shifts::closedPage(db(), 0, 10);
        QCOMPARE(closed.size(), std::size_t(1));
        QCOMPARE(closed[0].ShiftNo, shiftNo);
        QCOMPARE(closed[0].ZNo, qint64(1));
        QCOMPARE(closed[0].Expected, 100.0);
        QCOMPARE(closed[0].Counted, 95.0);
        QCOMPARE(closed[0].Difference, -5.0);
        QCOMPARE(closed[0].CountNote, QStringLiteral("gave change twice"));
        // Logging out ends the session and shows the login again, with no shift left open at the
        // till.
        QCOMPARE(desk->session(), Session{});
        QVERIFY(visibleWindow<frmLogin>());
        QVERIFY(!openAtTill());
    }

    // With the shop's notes and coins set, the drawer is counted one denomination to a field;
    // Enter moves down the counts and, after the last, closes.
    void countingByNotesAndCoins() {
        ScriptedMessageBoxes boxes;
        ShopSettings settings = rupees();
        // Three denominations give three count fields, txtCount0 to txtCount2 in this order, in
        // place of the single txtCounted field.
        settings.denominations = {100, 50, 10};
        desk->applySettings(settings);
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("100")));
        const qint64 shiftNo = desk->session().shiftNo;
        QTest::mouseClick(child<QPushButton>(desk, "cmdCloseShift"), Qt::LeftButton);
        QPointer<frmCloseShift> window = visibleWindow<frmCloseShift>();
        QVERIFY(window);
        QVERIFY(!window->findChild<QLineEdit*>(QStringLiteral("txtCounted")));
        QCOMPARE(window->focusWidget(), child<QLineEdit>(window, "txtCount0"));
        // 0 of the 100s, then 1 of the 50s; with the third field still empty the total is 0*100 +
        // 1*50 = 50.
        QTest::keyClicks(window->focusWidget(), QStringLiteral("0"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QCOMPARE(window->focusWidget(), child<QLineEdit>(window, "txtCount1"));
        QTest::keyClicks(window->focusWidget(), QStringLiteral("1"));
        // A denomination left empty counts as none of it.
        QCOMPARE(text(window, "lblCounted"), QStringLiteral("Rs 50"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        // Focus is now on the 10s field; 4 of them make 50 + 40 = 90, so the drawer is 10 short of
        // the expected 100.
        QTest::keyClicks(window->focusWidget(), QStringLiteral("4"));
        QCOMPARE(text(window, "lblCounted"), QStringLiteral("Rs 90"));
        QCOMPARE(text(window, "lblDifference"), QStringLiteral("Rs 10 short"));
        // The note goes in before the last Enter, because a drawer that differs needs one before
        // it can close.
        QTest::keyClicks(child<QLineEdit>(window, "txtNote"), QStringLiteral("paid the cleaner"));
        boxes.answerNext(Answer::No);
        // Enter in the last count field closes the shift, with No to the Z report question queued
        // just above.
        QTest::keyClick(child<QLineEdit>(window, "txtCount2"), Qt::Key_Return);
        const std::optional<ShiftRecord> closed = shifts::find(db(), shiftNo);
        QVERIFY(closed && !closed->isOpen());
        QCOMPARE(closed->Counted, 90.0);
        QCOMPARE(closed->Difference, -10.0);
        // The breakdown is stored as "value x count" pairs joined by "; ", in the order the
        // denominations were set.
        QCOMPARE(closed->CountDetail, QStringLiteral("100 x 0; 50 x 1; 10 x 4"));
    }

    // Escape cancels the close: the cashier stays logged in with the shift open.
    void cancellingTheCloseKeepsTheCashier_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("logout") << "lblLogout";
        // The logout label and the Close Shift button both open the same Close Shift window, and
        // Escape cancels it from either.
        QTest::newRow("Close Shift") << "cmdCloseShift";
    }
    void cancellingTheCloseKeepsTheCashier() {
        QFETCH(QString, from);
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("100")));
        const Session session = desk->session();
        QTest::mouseClick(child<QWidget>(desk, from), Qt::LeftButton);
        QPointer<frmCloseShift> window = visibleWindow<frmCloseShift>();
        QVERIFY(window);
        // A count is typed before Escape, to show that a typed count is dropped and the shift
        // stays open.
        QTest::keyClicks(child<QLineEdit>(window, "txtCounted"), QStringLiteral("100"));
        pressKey(window, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(desk->isEnabled());
        // The session is exactly as it was before the close started, shift number included.
        QCOMPARE(desk->session(), session);
        QVERIFY(shifts::find(db(), session.shiftNo)->isOpen());
        QVERIFY(!visibleWindow<frmLogin>());
    }

    // Enter in the count closes a drawer that matches; where it differs it asks for the note,
    // and Enter in the note closes.
    void enterClosesFromTheCountAndTheNote() {
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("10")));
        QTest::mouseClick(child<QPushButton>(desk, "cmdCloseShift"), Qt::LeftButton);
        auto* window = visibleWindow<frmCloseShift>();
        auto* counted = child<QLineEdit>(window, "txtCounted");
        QCOMPARE(window->focusWidget(), counted);
        // 12 against an expected 10 is 2 over, so the first Enter asks for a note instead of
        // closing.
        QTest::keyClicks(counted, QStringLiteral("12"));
        pressKey(window, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(window->focusWidget(), child<QLineEdit>(window, "txtNote"));
        QTest::keyClicks(child<QLineEdit>(window, "txtNote"), QStringLiteral("tip"));
        boxes.answerNext(Answer::No);
        pressKey(window, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(boxes.lastText().contains(QStringLiteral("Print the Z report?")));
        // 12 - 10 = 2: a drawer that is over is stored with a positive difference.
        QCOMPARE(shifts::closedPage(db(), 0, 10).at(0).Difference, 2.0);
        QCOMPARE(desk->session(), Session{});

        // The next login starts from what was counted.
        login = visibleWindow<frmLogin>();
        typeAndLogin(QStringLiteral("Lee"), QStringLiteral("word"));
        // Lee is offered 12, the amount counted at Kim's close, not Kim's opening float of 10.
        QCOMPARE(child<QLineEdit>(visibleWindow<frmOpenShift>(), "txtOpeningFloat")->text(),
                 QStringLiteral("12"));
    }

    // Escape on the Open Shift window goes back to the login, nothing opened; logging in again
    // asks again.
    void escapeOnOpenShiftReturnsToTheLogin() {
        ScriptedMessageBoxes boxes;
        // EndRecorder's count is expected to stay at zero through the Escape below.
        EndRecorder ends;
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        QPointer<frmOpenShift> window = visibleWindow<frmOpenShift>();
        QTest::keyClicks(child<QLineEdit>(window, "txtOpeningFloat"), QStringLiteral("100"));
        pressKey(window, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(login->isVisible());
        QVERIFY(!desk->isEnabled());
        QVERIFY(!openAtTill());
        QCOMPARE(ends.count, 0);
        QVERIFY(boxes.shown.isEmpty());
        typeAndLogin(QStringLiteral("Kim"), QStringLiteral("pass"));
        // The second login asks for the float again, and 7 is stored, not the 100 typed before
        // Escape.
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("7")));
        QCOMPARE(openAtTill()->OpeningFloat, 7.0);
    }

    // The X report shows the open shift so far; reading it leaves the shift as it was.
    void xReportShowsTheShiftSoFar() {
        ScriptedMessageBoxes boxes;
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        QVERIFY(shiftwindows::answerOpenShift(QStringLiteral("120")));
        // A snapshot of the shift and its entries, compared after the report closes to show that
        // reading an X report changes neither.
        const ShiftRecord before = *openAtTill();
        const std::vector<ShiftEntry> entriesBefore = shifts::entries(db(), before.ShiftNo);
        QTest::mouseClick(child<QPushButton>(desk, "cmdXReport"), Qt::LeftButton);
        QPointer<frmShiftReport> report = visibleWindow<frmShiftReport>();
        QVERIFY(report);
        // The desk is disabled while the report is showing and enabled again once Escape closes
        // it.
        QVERIFY(!desk->isEnabled());
        QCOMPARE(report->windowTitle(), QStringLiteral("X REPORT – shift so far"));
        QCOMPARE(reportValue(report, "Cashier"), QStringLiteral("Admin"));
        QCOMPARE(reportValue(report, "Till"), kTill);
        QCOMPARE(reportValue(report, "Opening float"), QStringLiteral("Rs 120"));
        pressKey(report, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!report);
        QVERIFY(desk->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(*openAtTill(), before);
        QVERIFY(shifts::entries(db(), before.ShiftNo) == entriesBefore);
        // No Z was produced either: the list of closed shifts is still empty.
        QVERIFY(shifts::closedPage(db(), 0, 10).empty());
    }

    // Shift reports are for whoever may see reports: a cashier until the administrator says no.
    void shiftReportsNeedTheRight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("allowed");
        // Each row gives who logs in, whether SeeReports is taken from them first, and whether the
        // X report and Shifts buttons should be enabled.
        QTest::newRow("administrator") << "Admin"
                                       << "Secret1" << false << true;
        QTest::newRow("cashier") << "Kim"
                                 << "pass" << false << true;
        QTest::newRow("cashier without reports") << "Kim"
                                                 << "pass" << true << false;
    }
    void shiftReportsNeedTheRight() {
        QFETCH(QString, name);
        QFETCH(QString, pass);
        QFETCH(bool, taken);
        QFETCH(bool, allowed);
        // The right is taken before the login, so the session that starts afterwards already lacks
        // it.
        if (taken)
            QCOMPARE(userrights::set(db(), name, UserRight::SeeReports, false),
                     userrights::SetResult::Done);
        ScriptedMessageBoxes boxes;
        typeAndLogin(name, pass);
        QVERIFY(shiftwindows::answerOpenShift());
        QCOMPARE(child<QPushButton>(desk, "cmdXReport")->isEnabled(), allowed);
        QCOMPARE(child<QPushButton>(desk, "cmdShifts")->isEnabled(), allowed);
        // A disabled button carries a tooltip starting "You may not"; an enabled one does not.
        QCOMPARE(child<QPushButton>(desk, "cmdShifts")->toolTip().startsWith("You may not"),
                 !allowed);
        // Closing the shift does not depend on SeeReports.
        QVERIFY(child<QPushButton>(desk, "cmdCloseShift")->isEnabled());
    }

    // Newest Z first, with the count; Enter on a row opens its Z report.
    void shiftsWindowListsClosedShiftsAndOpensTheZReport() {
        ScriptedMessageBoxes boxes;
        // Kim: float 100, counted 95, difference -5. Lee: float 95, counted 97.5, difference 2.5.
        // Lee closes later and is expected first in the list, as Z 2.
        closedShiftOf(QStringLiteral("Kim"), 100, 95, 1);
        const ShiftRecord lees = closedShiftOf(QStringLiteral("Lee"), 95, 97.5, 2);
        typeAndLogin(QStringLiteral("Admin"), QStringLiteral("Secret1"));
        QVERIFY(shiftwindows::answerOpenShift());
        QTest::mouseClick(child<QPushButton>(desk, "cmdShifts"), Qt::LeftButton);
        auto* list = visibleWindow<frmShifts>();
        QVERIFY(list);
        auto* view = child<QTableView>(list, "lisShifts");
        QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 2);
        // Reads the display text of a cell; in Lee's row, column 0 holds the Z number, 2 the till,
        // 3 the cashier, and 6, 7 and 8 hold 95, 97.5 and 2.5.
        const auto cell = [model](int row, int column) {
            return model->index(row, column).data().toString();
        };
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Z No"));
        QCOMPARE(cell(0, 0), QStringLiteral("2"));
        QCOMPARE(cell(0, 3), QStringLiteral("Lee"));
        QCOMPARE(cell(0, 2), kTill);
        QCOMPARE(cell(0, 6), QStringLiteral("95"));
        QCOMPARE(cell(0, 7), QStringLiteral("97.5"));
        QCOMPARE(cell(0, 8), QStringLiteral("2.5"));
        QCOMPARE(cell(1, 0), QStringLiteral("1"));
        QCOMPARE(cell(1, 3), QStringLiteral("Kim"));
        QCOMPARE(cell(1, 8), QStringLiteral("-5"));

        // The newest row starts out current, so Enter opens Lee's Z 2 report without selecting a
        // row first.
        QCOMPARE(view->currentIndex().row(), 0);
        pressKey(list, Qt::Key_Return);
        auto* report = visibleWindow<frmShiftReport>();
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), QStringLiteral("Z REPORT No. 2"));
        QCOMPARE(reportValue(report, "Shift No."), QString::number(lees.ShiftNo));
        // The "recounted" note that closedShiftOf stored with Lee's close.
        QCOMPARE(reportValue(report, "Note"), QStringLiteral("recounted"));
        // The Shifts list is disabled while the report it opened is showing.
        QVERIFY(!list->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }
};

// Builds main with a QApplication, since these tests show real widgets.
QTEST_MAIN(ShiftWindowsTest)
#include "tst_shiftwindows.moc"

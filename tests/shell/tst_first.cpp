/*
 * Drives the first-run setup window and the start-up path. Setup refuses an empty field, stores
 * the shop details and a hashed super-administrator, and leads through the splash to a login at
 * the desk. The helpers fill the eight fields in kFields order, optionally leaving one out, and
 * click buttons by object name. Outcomes are read back from the settings and users in the store,
 * or checked by hashing the shop file before and after a cancel. ScriptedMessageBoxes records each
 * message box, and EndRecorder counts how often the application was ended.
 */
#include "shell/StartUp.h"
#include "shell/frmFirst.h"
#include "shell/frmLogin.h"
#include "shell/frmQuillmere.h"
#include "shell/frmSplash.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/Settings.h"
#include "store/Statement.h"
#include "store/Users.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ShiftWindows.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using MessageBoxes::Icon;

namespace {
// Same order as the values in fill, so index i pairs a field name with its value.
const char* const kFields[] = {"txtShopName",     "txtTP",       "txtAddress1", "txtAddress2",
                               "txtCurrencyUnit", "txtUsername", "txtPassword", "txtEmail"};

void fill(QWidget* window, const QString& skip = QString()) {
    const QStringList values = {"Corner Cafe", "011 555", "1 Main St", "Town",
                                "LKR",         "Owner",   "Pa55 word", "owner@example.com"};
    // skip names the one field to leave empty. An empty skip matches no field name, so every field
    // is filled.
    for (int i = 0; i < 8; ++i) {
        if (QLatin1String(kFields[i]) != skip)
            QTest::keyClicks(WindowTest::child<QLineEdit>(window, kFields[i]), values[i]);
    }
}

void click(QWidget* window, const char* button) {
    QTest::mouseClick(WindowTest::child<QPushButton>(window, button), Qt::LeftButton);
}

QByteArray digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Hashes the whole file, so any byte a cancel might write changes the digest.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class FirstRunTest : public WindowTest {
    Q_OBJECT
private slots:
    void anyEmptyFieldIsRefused_data() {
        QTest::addColumn<QString>("empty");
        // One row per field, named after it, so each field is left empty in turn.
        for (const char* field : kFields)
            QTest::newRow(field) << QString::fromLatin1(field);
    }
    void anyEmptyFieldIsRefused() {
        QFETCH(QString, empty);
        ScriptedMessageBoxes boxes;
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        fill(first, empty);
        click(first, "cmdNext");
        // Exactly one warning appears and the window stays open. Firsttime stays "1" and no Owner
        // user exists, so nothing was stored.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text, QStringLiteral("Please fill all field(s) correctly!"));
        QVERIFY(first->isVisible());
        // Only a skipped shop-name field is empty; the shop name keeps what was typed in every
        // other row.
        QCOMPARE(child<QLineEdit>(first, "txtShopName")->text().isEmpty(),
                 empty == QLatin1String("txtShopName"));
        QCOMPARE(settings::load(db())->Firsttime, QStringLiteral("1"));
        QVERIFY(!users::find(db(), QStringLiteral("Owner")));
    }

    // Enter in any field is Next, checks and all; Escape throws nothing away.
    void enterIsNextAndEscapeKeepsTheWindow() {
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        fill(first, QStringLiteral("txtEmail"));
        auto* email = child<QLineEdit>(first, "txtEmail");
        // Escape neither ends the application nor closes the window.
        QTest::keyClick(email, Qt::Key_Escape);
        QCOMPARE(ends.count, 0);
        QVERIFY(first->isVisible());
        // Return in the empty e-mail field runs Next's checks and warns exactly as the button
        // does.
        QTest::keyClick(email, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Please fill all field(s) correctly!"));
        QCOMPARE(settings::load(db())->Firsttime, QStringLiteral("1"));
        QTest::keyClicks(email, QStringLiteral("owner@example.com"));
        // Enter in another field completes setup once all fields are filled, with no further box.
        QTest::keyClick(child<QLineEdit>(first, "txtShopName"), Qt::Key_Enter);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(settings::load(db())->Firsttime, QStringLiteral("0"));
        QVERIFY(users::find(db(), QStringLiteral("Owner")));
    }

    // From a fresh file to the new administrator at the desk, then a restart without setup.
    void setupThenLoginAsTheNewAdministrator() {
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        {
            // On a fresh shop file, start-up shows the setup window first and no splash.
            StartUp startUp(shop().dir());
            QVERIFY(startUp.Main());
            frmFirst* first = visibleWindow<frmFirst>();
            QVERIFY(first);
            QVERIFY(!visibleWindow<frmSplash>());
            fill(first);
            click(first, "cmdNext");
            // Lets the switch of windows after Next settle before checking which one is visible.
            QCoreApplication::processEvents();
            QVERIFY(!visibleWindow<frmFirst>());
            frmSplash* splash = visibleWindow<frmSplash>();
            QVERIFY(splash);

            // A separate connection reads what setup wrote to the file.
            auto written = shop().open();
            const SettingsRecord stored = *settings::load(*written);
            QCOMPARE(stored.Shopname, QStringLiteral("Corner Cafe"));
            QCOMPARE(stored.TP, QStringLiteral("011 555"));
            QCOMPARE(stored.Address1, QStringLiteral("1 Main St"));
            QCOMPARE(stored.Address2, QStringLiteral("Town"));
            QCOMPARE(stored.CurrencyUnit, QStringLiteral("LKR"));
            QCOMPARE(stored.Firsttime, QStringLiteral("0"));
            // RoundPrice starts at 2, which the desk later carries as roundPlaces.
            QCOMPARE(stored.RoundPrice, 2.0);
            const UserRecord admin = *users::find(*written, QStringLiteral("Owner"));
            QCOMPARE(admin.SuperAdmin, QStringLiteral("1"));
            QCOMPARE(admin.Email, QStringLiteral("owner@example.com"));
            // The stored password is not the typed text, yet verify accepts the typed text against
            // it.
            QVERIFY(!admin.Password.contains(QStringLiteral("Pa55 word")));
            QVERIFY(password::verify(admin.Password, QStringLiteral("Pa55 word")));

            // Three splash ticks are driven by hand rather than waiting for its timer, which moves
            // on to the desk and login.
            for (int tick = 0; tick < 3; ++tick)
                splash->Timer1_Timer();
            QCoreApplication::processEvents();
            frmQuillmere* mainWindow = visibleWindow<frmQuillmere>();
            QVERIFY(mainWindow);
            QCOMPARE(mainWindow->windowTitle(),
                     QStringLiteral("Brackwell Quillmere 1.0 - [ Corner Cafe ]"));
            // The settings just stored travel on with the splash to the desk.
            QCOMPARE(mainWindow->shopSettings().currencyUnit, QStringLiteral("LKR"));
            QCOMPARE(mainWindow->shopSettings().roundPlaces, 2);
            frmLogin* login = visibleWindow<frmLogin>();
            QVERIFY(login);
            // The account was created as Owner but is typed in lower case, so the login must match
            // usernames regardless of case.
            QTest::keyClicks(child<QLineEdit>(login, "txtUsername"), QStringLiteral("owner"));
            QTest::keyClicks(child<QLineEdit>(login, "txtPassword"), QStringLiteral("Pa55 word"));
            click(login, "cmdLogin");
            // Answers the open-shift window that follows the login.
            QVERIFY(shiftwindows::answerOpenShift());
            QVERIFY(boxes.shown.isEmpty());
            QVERIFY(mainWindow->isEnabled());
            QVERIFY(child<QLabel>(mainWindow, "lblManageUsers")->isVisible());
            // Windows are removed before the second start so that only its own windows are found.
            deleteAllWindows();
        }
        // Firsttime is now "0", so a restart goes straight to the splash and nothing ends.
        StartUp again(shop().dir());
        QVERIFY(again.Main());
        QVERIFY(visibleWindow<frmSplash>());
        QVERIFY(!visibleWindow<frmFirst>());
        QCOMPARE(ends.count, 0);
    }

    // The header picture across the top, and one label column for all three groups: every field
    // starts and ends on the same lines, the e-mail note under its field, at any window width.
    void headerPictureAndFieldsThatLineUp() {
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        QCoreApplication::processEvents();

        auto* header = child<QLabel>(first, "imgHeader");
        const QImage picture = header->pixmap().toImage();
        // The header picture is 520 by 100, a darker blue near the top than near the bottom. It
        // sits at the window's top-left corner and is exactly as wide as the window.
        QCOMPARE(picture.size(), QSize(520, 100));
        QCOMPARE(picture.pixelColor(4, 4), QColor(0x0b, 0x3d, 0x91));
        QCOMPARE(picture.pixelColor(4, 98), QColor(0x1e, 0x90, 0xff));
        QCOMPARE(header->mapTo(first, QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(header->width(), first->width());

        // The layout is checked at the opening width and again 300 pixels wider, so the fields
        // must stretch together.
        for (const int width : {first->width(), first->width() + 300}) {
            first->resize(width, first->height());
            QCoreApplication::processEvents();
            // span gives a widget's left edge in window coordinates and its width. Equal spans
            // mean the same start and end lines.
            const auto span = [first](const char* name) {
                const QWidget* w = child(first, name);
                return std::pair(w->mapTo(first, QPoint(0, 0)).x(), w->width());
            };
            const auto field = span("txtShopName");
            for (const char* name : kFields)
                QCOMPARE(span(name), field);
            QCOMPARE(span("lblEmailNote").first, field.first);
            for (const char* label :
                 {"lblShopName", "lblTP", "lblAddress1", "lblAddress2", "lblCurrencyUnit",
                  "lblUsername", "lblPassword", "lblEmail"}) {
                const auto at = span(label);
                // Each label must end at or before the column where the fields start.
                QVERIFY(at.first + at.second <= field.first);
            }
        }
    }

    void passwordShowsAStarPerCharacter() {
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        auto* password = child<QLineEdit>(first, "txtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The style must use "*" as the password character. Three typed characters then show as
        // three stars while text() keeps the real value.
        QCOMPARE(
            password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            int('*'));
        QTest::keyClicks(password, QStringLiteral("Pa5"));
        QCOMPARE(password->displayText(), QStringLiteral("***"));
        QCOMPARE(password->text(), QStringLiteral("Pa5"));
    }

    void blanksCountAsFilled() {
        ScriptedMessageBoxes boxes;
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        fill(first, QStringLiteral("txtTP"));
        // A single space counts as filled: no warning appears, and the space is stored as typed.
        QTest::keyClicks(child<QLineEdit>(first, "txtTP"), QStringLiteral(" "));
        click(first, "cmdNext");
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(settings::load(db())->TP, QStringLiteral(" "));
    }

    void cancelEndsAndStoresNothing() {
        // The digest is taken before this test opens a connection. The window uses its own
        // connection inside the block, so that connection is gone before the file is hashed again.
        const QByteArray before = digest(shop().databasePath());
        {
            auto connection = shop().open();
            ScriptedMessageBoxes boxes;
            EndRecorder ends;
            auto* first = new frmFirst(*connection, shop().dir());
            first->show();
            fill(first);
            click(first, "cmdCancel");
            // Cancel ends the application exactly once and shows no box.
            QCOMPARE(ends.count, 1);
            QVERIFY(boxes.shown.isEmpty());
            deleteAllWindows();
        }
        QCOMPARE(digest(shop().databasePath()), before);
    }

    // A failed administrator insert must not leave a setup marked done without an administrator.
    void failedAdministratorInsertStoresNothing() {
        // An existing OWNER account makes the insert of the new Owner fail, so the store treats
        // usernames that differ only in case as clashing.
        users::insert(
            db(), {QStringLiteral("OWNER"), QStringLiteral("x"), QString(), QStringLiteral("0")});
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        fill(first);
        click(first, "cmdNext");
        // One critical box appears, the window stays and no splash opens. Settings keep their
        // stock shop name and Firsttime "1", so nothing from the failed setup was kept.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QVERIFY(first->isVisible());
        QVERIFY(!visibleWindow<frmSplash>());
        const SettingsRecord stored = *settings::load(db());
        QCOMPARE(stored.Firsttime, QStringLiteral("1"));
        QCOMPARE(stored.Shopname, QStringLiteral("Internet Cafe"));
        QCOMPARE(ends.count, 0);
    }

    void missingSettingsRecordEnds() {
        // With no settings row, Next shows a critical box, ends the application and adds no user.
        db().execute("DELETE FROM tblSettings");
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        auto* first = new frmFirst(db(), shop().dir());
        first->show();
        fill(first);
        click(first, "cmdNext");
        QCOMPARE(ends.count, 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("System Error! Error Code = ZRQKelno1#0003. Visit "
                                "'https://support.brackwell-lab.example' for more information."));
        QVERIFY(!users::find(db(), QStringLiteral("Owner")));
    }
};

QTEST_MAIN(FirstRunTest)
#include "tst_first.moc"

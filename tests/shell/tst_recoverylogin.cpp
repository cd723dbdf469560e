/*
 * Tests that a one-time password pending on the Admin account is accepted only while it is
 * unexpired, that its first use makes it the ordinary password and clears it, and that it is
 * refused in every other case. Each test gets a fixed clock and the standard accounts from init.
 * pend stores the hash computed once in initTestCase along with an expiry, pending reads whether
 * one is still stored, and login checks a name and password against the same database.
 */
#include "admin/UserAccounts.h"
#include "shell/Login.h"
#include "shell/frmLogin.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/Statement.h"
#include "store/Users.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ShiftWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Outcome = LoginCheck::Outcome;

namespace {
// The text typed as the one-time password; only its hash is ever stored, by pend.
const QString kOneTime = QStringLiteral("Hk7mQz3RtP9w");

// Valid from the fixed clock's "now" for 24 hours.
QString expiryFrom(const QDateTime& now, qint64 seconds) {
    // The expiry is moved to UTC before being written as ISO text, so it names one moment whatever
    // the local zone; for example, now plus 3600 seconds gives the UTC moment one hour after the
    // clock's fixed time.
    return now.toUTC().addSecs(seconds).toString(Qt::ISODate);
}
} // namespace

class RecoveryLoginTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;
    // Filled once by initTestCase and reused by every test, both to set the pending password and
    // to compare with the Password column after redemption.
    QString oneTimeHash;

    // QVERIFY in a void helper returns from the helper only, so a failed write is recorded but the
    // calling test goes on.
    void pend(const QString& expiry) {
        QVERIFY(users::setOneTimePassword(db(), QStringLiteral("Admin"), {oneTimeHash, expiry}) ==
                users::WriteResult::Done);
    }
    // True while the Admin row still holds a one-time password, whatever its expiry.
    bool pending() { return users::oneTimePassword(db(), QStringLiteral("Admin")).has_value(); }
    Outcome login(const QString& name, const QString& password) {
        return checkLogin(db(), name, password).outcome;
    }

private slots:
    void initTestCase() { oneTimeHash = password::hash(kOneTime); }
    void init() {
        // Each test reads "now" from this clock, so the expiry offsets in the tests are relative
        // to the same fixed moment.
        clock = std::make_unique<FixedClock>(
            QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::LocalTime));
        // The tests rely on an Admin account whose password is Secret1 and a separate Kim account.
        addStandardAccounts(db());
    }
    void cleanup() {
        // The base cleanup runs before the clock is dropped.
        WindowTest::cleanup();
        clock.reset();
    }

    void oneTimePasswordBecomesThePassword() {
        pend(expiryFrom(clock->now(), 24 * 3600));
        // Logging in with the current password leaves the pending one-time password in place.
        QCOMPARE(login(QStringLiteral("Admin"), QStringLiteral("Secret1")), Outcome::Success);
        QVERIFY2(pending(), "the current password does not use the one-time one up");

        // The user name is matched in another letter case, and redeeming the password also reports
        // the account as super admin.
        const LoginCheck check = checkLogin(db(), QStringLiteral("ADMIN"), kOneTime);
        QCOMPARE(check.outcome, Outcome::Success);
        QVERIFY(check.superAdmin);
        QVERIFY(!pending());
        Statement row(db(), "SELECT Password, OneTimePassword, OneTimeExpiry FROM tblUsers"
                            " WHERE UserName = 'Admin'");
        QVERIFY(row.next());
        // Redemption moves the stored one-time hash into Password and nulls both one-time columns.
        QCOMPARE(row.text(0), oneTimeHash);
        QVERIFY(row.isNull(1));
        QVERIFY(row.isNull(2));
        QCOMPARE(login(QStringLiteral("Admin"), QStringLiteral("Secret1")), Outcome::WrongPassword);

        // Once redeemed it is the ordinary password: changing that retires it for good.
        QCOMPARE(accounts::changePassword(db(), QStringLiteral("Admin"), kOneTime,
                                          QStringLiteral("Mine4")),
                 accounts::Result::Done);
        // After the change, neither the redeemed one-time password nor the earlier password opens
        // the account.
        QCOMPARE(login(QStringLiteral("Admin"), kOneTime), Outcome::WrongPassword);
        QCOMPARE(login(QStringLiteral("Admin"), QStringLiteral("Mine4")), Outcome::Success);
    }

    // validSeconds is added to the clock's now to form the expiry; 0 puts the expiry exactly at
    // now and is still refused, so the last valid moment lies before the expiry. In every row the
    // password stays pending and Secret1 still logs in.
    void refusedOneTimePasswords_data() {
        QTest::addColumn<qint64>("validSeconds");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stillPending");
        QTest::newRow("expired") << qint64(-1) << kOneTime << true;
        QTest::newRow("at its end") << qint64(0) << kOneTime << true;
        QTest::newRow("wrong text") << qint64(3600) << QStringLiteral("Hk7mQz3RtP9x") << true;
        // The password is compared with its letter case, unlike the user name.
        QTest::newRow("other letter case") << qint64(3600) << kOneTime.toLower() << true;
        QTest::newRow("empty") << qint64(3600) << QString() << true;
    }
    void refusedOneTimePasswords() {
        QFETCH(qint64, validSeconds);
        QFETCH(QString, typed);
        QFETCH(bool, stillPending);
        pend(expiryFrom(clock->now(), validSeconds));
        QCOMPARE(login(QStringLiteral("Admin"), typed), Outcome::WrongPassword);
        QCOMPARE(pending(), stillPending);
        QCOMPARE(login(QStringLiteral("Admin"), QStringLiteral("Secret1")), Outcome::Success);
    }

    void unreadableExpiryRefuses() {
        // An expiry that cannot be read as a date refuses the password instead of treating it as
        // unlimited.
        pend(QStringLiteral("tomorrow"));
        QCOMPARE(login(QStringLiteral("Admin"), kOneTime), Outcome::WrongPassword);
    }

    void expiryIsKeptInUniversalTime() {
        // An end written with another zone's offset is the moment it names.
        const QDateTime now = clock->now();
        // One hour ahead in UTC, written with a minus five hour offset; it is accepted because the
        // expiry is compared as a moment, not as clock text.
        pend(now.toUTC().addSecs(3600).toOffsetFromUtc(-5 * 3600).toString(Qt::ISODate));
        QCOMPARE(login(QStringLiteral("Admin"), kOneTime), Outcome::Success);
    }

    void newPasswordDropsAWaitingOneTimePassword() {
        pend(expiryFrom(clock->now(), 24 * 3600));
        // Changing the password with the current one also removes a pending one-time password.
        QCOMPARE(accounts::changePassword(db(), QStringLiteral("Admin"), QStringLiteral("Secret1"),
                                          QStringLiteral("Chosen5")),
                 accounts::Result::Done);
        QVERIFY(!pending());
        QCOMPARE(login(QStringLiteral("Admin"), kOneTime), Outcome::WrongPassword);
    }

    void onlyTheAccountItWasMadeForAcceptsIt() {
        pend(expiryFrom(clock->now(), 24 * 3600));
        // The one-time password belongs to Admin only; trying it on Kim neither logs in nor
        // consumes it.
        QCOMPARE(login(QStringLiteral("Kim"), kOneTime), Outcome::WrongPassword);
        QVERIFY(pending());
    }

    void loginWindowAcceptsIt() {
        pend(expiryFrom(clock->now(), 24 * 3600));
        // Any message box shown during the login is recorded in boxes instead of blocking the
        // test.
        ScriptedMessageBoxes boxes;
        auto* desk = new frmQuillmere(db(), ShopSettings{});
        desk->show();
        desk->askForLogin();
        auto* login = visibleWindow<frmLogin>();
        // The login window is made active before keys are typed into its fields.
        QApplication::setActiveWindow(login);
        QTest::keyClicks(child<QLineEdit>(login, "txtUsername"), QStringLiteral("Admin"));
        QTest::keyClicks(child<QLineEdit>(login, "txtPassword"), kOneTime);
        QTest::mouseClick(child<QPushButton>(login, "cmdLogin"), Qt::LeftButton);
        // After the login, the open-shift prompt has to be answered; the session then shows Admin
        // as administrator in a numbered shift, and the one-time password has been consumed.
        QVERIFY(shiftwindows::answerOpenShift());
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(desk->isEnabled());
        QCOMPARE(desk->session().userName, QStringLiteral("Admin"));
        QVERIFY(desk->session().isAdministrator);
        QVERIFY(desk->session().shiftNo > 0);
        QVERIFY(!pending());
    }
};

QTEST_MAIN(RecoveryLoginTest)
#include "tst_recoverylogin.moc"

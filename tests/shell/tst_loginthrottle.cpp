/*
 * Checks how login attempts are throttled per typed name. `checkLogin` results are turned into
 * short texts by `shown()`, so each check compares whole strings such as "throttled 30 s". Each
 * test runs against the shop database under a `FixedClock` that `wait()` moves forward or back,
 * and `init()` adds one user whose password is "pass". The table tests pin the pure helpers
 * `waitSeconds` and `waitMessage`. The remaining tests cover counting across letter case, reset on
 * success, the wait surviving a reconnect, a clock set back, and a migrated older database file.
 */
#include "shell/Login.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Users.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/OldShop.h"
#include "tests/support/ShopTest.h"

#include <QTest>

using Outcome = LoginCheck::Outcome;
// Registers `Outcome` with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(LoginCheck::Outcome)

namespace {

// Every test starts its clock from this instant; UTC keeps local time offsets out of the second
// counts.
const QDateTime kStart(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);

QString shown(const LoginCheck& check) {
    // Indexed by the enum's integer value, so the order must follow `Outcome`'s declaration order.
    static const char* const names[] = {"unknown user", "wrong password", "success", "throttled"};
    QString text = QString::fromLatin1(names[int(check.outcome)]);
    // Only a throttled check carries its remaining seconds, e.g. 30 gives "throttled 30 s".
    if (check.outcome == Outcome::Throttled)
        text += QStringLiteral(" %1 s").arg(check.secondsLeft);
    return text;
}

// Builds the exact text `shown()` gives for a throttled check, so whole strings can be compared.
QString throttled(qint64 seconds) {
    return QStringLiteral("throttled %1 s").arg(seconds);
}

} // namespace

class LoginThrottleTest : public ShopTest {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;

    void addKim() {
        users::insert(db(), {QStringLiteral("Kim"), hashedOnce(QStringLiteral("pass")),
                             QStringLiteral("(None)"), QStringLiteral("0")});
    }
    QString attempt(const QString& name, const QString& password) {
        return shown(checkLogin(db(), name, password));
    }
    // A negative count moves the clock back, which the clock-set-back test relies on.
    void wait(qint64 seconds) { clock->set(clock->now().addSecs(seconds)); }

private slots:
    void init() {
        // Each test gets a fresh clock at `kStart`, so no time moved in one test leaks into the
        // next.
        clock = std::make_unique<FixedClock>(kStart);
        addKim();
    }
    void cleanup() {
        clock.reset();
        ShopTest::cleanup();
    }

    // Failures up to four cost nothing. The fifth costs 30 s and each later one doubles it: 6th
    // 60, 9th 30·2⁴ = 480, and the 10th would be 960 but is capped at 900. A huge count must still
    // give 900.
    void waitSeconds_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("4th") << 4 << qint64(0);
        QTest::newRow("5th") << 5 << qint64(30);
        QTest::newRow("6th doubles") << 6 << qint64(60);
        QTest::newRow("9th") << 9 << qint64(480);
        QTest::newRow("10th capped") << 10 << qint64(900);
        QTest::newRow("far past the cap") << 100000 << qint64(900);
    }
    void waitSeconds() {
        QFETCH(int, failures);
        QFETCH(qint64, wait);
        QCOMPARE(loginthrottle::waitSeconds(failures), wait);
    }

    // Under a minute only seconds show; 80 s is "1 min 20 s"; whole minutes drop the seconds, so
    // 900 is "15 min".
    void waitMessage_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("left");
        QTest::newRow("seconds") << qint64(7) << "7 s";
        QTest::newRow("minute and seconds") << qint64(80) << "1 min 20 s";
        QTest::newRow("whole minutes") << qint64(900) << "15 min";
    }
    void waitMessage() {
        QFETCH(qint64, seconds);
        QFETCH(QString, left);
        QCOMPARE(loginthrottle::waitMessage(seconds),
                 "Too many wrong passwords for this name. Try again in " + left + '.');
    }

    // Known and unknown names alike: four failures cost nothing, the fifth starts 30 s, each
    // later one doubles it up to 15 minutes. While a name waits even its right password is
    // refused unchecked; names match whatever their letter case.
    void failuresMakeTheNameWait_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("failure");
        QTest::newRow("known name") << "Kim"
                                    << "wrong password";
        QTest::newRow("known name, other case") << "kIM"
                                                << "wrong password";
        QTest::newRow("unknown name") << "Ghost"
                                      << "unknown user";
    }
    void failuresMakeTheNameWait() {
        QFETCH(QString, typed);
        QFETCH(QString, failure);
        // Odd rounds type the name in upper case, so all four failures must land on one count
        // whatever the case.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(attempt(i % 2 ? typed.toUpper() : typed, "nope"), failure);
        // The fifth failure is still reported as a failure; only the attempt after it shows the
        // wait.
        QCOMPARE(attempt(typed, "nope"), failure);
        QCOMPARE(attempt(typed.toLower(), "pass"), throttled(30));
        // Another name is not held up by this one's wait.
        QCOMPARE(attempt("Admin", "nope"), QStringLiteral("unknown user"));
        wait(29);
        // 29 of the 30 seconds have passed, so 1 s is left and the right password is still
        // refused.
        QCOMPARE(attempt(typed, "pass"), throttled(1));
        // Waiting 1000 s outlasts any wait, so each round's first attempt is checked and fails,
        // and the second shows the new wait: 60, 120, 240, 480, then 900 twice at the cap.
        for (const qint64 expected : {60, 120, 240, 480, 900, 900}) {
            wait(1000);
            QCOMPARE(attempt(typed, "nope"), failure);
            QCOMPARE(attempt(typed, "nope"), throttled(expected));
        }
    }

    void goodLoginClearsTheCount() {
        for (int i = 0; i < 4; ++i)
            QCOMPARE(attempt("Kim", "nope"), QStringLiteral("wrong password"));
        // A success in any letter case resets the count, so the next four failures cost nothing
        // again.
        QCOMPARE(attempt("KIM", "pass"), QStringLiteral("success"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(attempt("Kim", "nope"), QStringLiteral("wrong password"));
        QCOMPARE(attempt("Kim", "pass"), QStringLiteral("success"));
        for (int i = 0; i < 5; ++i)
            attempt("Kim", "nope");
        // Counting after a reset starts from zero: five more failures give the first 30 s wait.
        QCOMPARE(attempt("Kim", "pass"), throttled(30));
    }

    void waitOutlastsARestart() {
        for (int i = 0; i < 5; ++i)
            attempt("Kim", "nope");
        wait(10);
        // The database is reopened here, so a wait can only survive if it is stored there: 30 − 10
        // leaves 20.
        reconnect();
        QCOMPARE(attempt("Kim", "pass"), throttled(20));
        wait(20);
        QCOMPARE(attempt("Kim", "pass"), QStringLiteral("success"));
    }

    // A clock set back never makes a name wait longer than its count allows.
    void clockSetBackDoesNotLengthenTheWait() {
        for (int i = 0; i < 5; ++i)
            attempt("Kim", "nope");
        // Setting the clock back a day must not add that day to the wait; the remaining time stays
        // at the 30 s the count allows.
        wait(-86400);
        QCOMPARE(attempt("Kim", "pass"), throttled(30));
    }

    // A file made before the count existed gets its table on upgrade and counts from there.
    void upgradedOldShopCounts() {
        OldShop old;
        auto upgraded = old.open();
        // The migration must add the count's table before `checkLogin` is used on the file.
        migrations::run(*upgraded);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(shown(checkLogin(*upgraded, "ADMIN", "nope")),
                     QStringLiteral("wrong password"));
        // The five failures above were typed in upper case and this attempt in lower case, so the
        // wait shows the count is shared across case.
        QCOMPARE(shown(checkLogin(*upgraded, "admin", "nope")), throttled(30));
    }
};

QTEST_GUILESS_MAIN(LoginThrottleTest)
#include "tst_loginthrottle.moc"

/*
 * Checks the time-limit and PC-sync logic without windows, working on ShopTest's database and a
 * fixed now of 14:05:09. It covers reading a typed limit, elapsed time from a typed start, the
 * limit stored by startUsage, and which commands PcSync sends to a fake controller. It also checks
 * that an older shop database keeps its running usages through migration.
 */
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Statement.h"
#include "store/Usages.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/FakePcControl.h"
#include "tests/support/OldShop.h"
#include "tests/support/ShopTest.h"
#include "usage/PcSync.h"
#include "usage/StartUsage.h"

#include <QTest>

namespace fx = deskfixtures;
using Limit = std::optional<std::optional<qint64>>;

namespace {
// The shared "now" for elapsed times, 2:05:09 PM on the clock.
const QDateTime kNow(QDate(2024, 3, 15), QTime(14, 5, 9));
} // namespace

class UsageLimitsTest : public ShopTest {
    Q_OBJECT

private slots:
    // Accepted limits are whole ASCII-digit minutes from 1 to 1440, with surrounding blanks
    // dropped and leading zeros allowed; empty or blank text means an open usage. Signs,
    // separators, decimals, words, values too big to read and other scripts' digits are refused.
    void typedLimitIsWholeMinutesOrNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("minutes"); // 0: an open usage
        QTest::newRow("empty: open") << "" << true << qint64(0);
        QTest::newRow("blanks: open") << "   " << true << qint64(0);
        QTest::newRow("fifteen") << "15" << true << qint64(15);
        QTest::newRow("blanks around") << " 90 " << true << qint64(90);
        QTest::newRow("leading zero") << "060" << true << qint64(60);
        QTest::newRow("one") << "1" << true << qint64(1);
        QTest::newRow("a whole day") << "1440" << true << qint64(1440);
        QTest::newRow("zero") << "0" << false << qint64(0);
        QTest::newRow("above a day") << "1441" << false << qint64(0);
        QTest::newRow("negative") << "-5" << false << qint64(0);
        QTest::newRow("plus sign") << "+5" << false << qint64(0);
        QTest::newRow("decimal") << "12.5" << false << qint64(0);
        QTest::newRow("group separator") << "1,000" << false << qint64(0);
        QTest::newRow("words") << "1 hour" << false << qint64(0);
        QTest::newRow("huge") << "99999999999999999999" << false << qint64(0);
        QTest::newRow("other script's digits") << "١٥" << false << qint64(0);
    }
    void typedLimitIsWholeMinutesOrNothing() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(qint64, minutes);
        // Two layers of optional: an empty outer value means the text was refused, and an empty
        // inner value means an accepted open usage, which value_or(0) turns into the 0 in the
        // data.
        const Limit limit = readTimeLimit(typed);
        QCOMPARE(limit.has_value(), accepted);
        if (accepted)
            QCOMPARE(limit->value_or(0), minutes);
    }

    // Against 2:05:09 PM: 1:35:09 PM gives 1800000 and 2:04:00 PM gives 69000. 2:05:40 PM is 31
    // seconds ahead, yet it gives 0. 2:10:09 PM is 5 minutes later, so it counts as the previous
    // day: 86400000 - 300000 = 86100000. Unreadable text gives 0.
    void elapsedFollowsCheckoutsClock_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::newRow("just now") << "2:05:09 PM" << qint64(0);
        QTest::newRow("half an hour ago") << "1:35:09 PM" << qint64(30 * 60000);
        QTest::newRow("seconds count") << "2:04:00 PM" << qint64(69000);
        QTest::newRow("a few seconds ahead, same minute") << "2:05:40 PM" << qint64(0);
        // Later in the day than now: begun before midnight, as checkout bills it.
        QTest::newRow("past midnight") << "2:10:09 PM" << qint64(24 * 3600000 - 5 * 60000);
        QTest::newRow("unreadable") << "soon" << qint64(0);
    }
    void elapsedFollowsCheckoutsClock() {
        QFETCH(QString, start);
        QFETCH(qint64, elapsedMs);
        QCOMPARE(PcSync::elapsedMs(start, kNow), elapsedMs);
    }

    // startUsage stores 45 for the request that gives a fifth value and no limit for the one that
    // leaves it out.
    void startedUsageKeepsItsLimit() {
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
        fx::addComputer(db(), QStringLiteral("PC-01"));
        fx::addComputer(db(), QStringLiteral("PC-02"));
        const StartResult limited =
            startUsage(db(), {QStringLiteral("Ann"), QStringLiteral("PC-01"),
                              QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM"), 45});
        const StartResult open =
            startUsage(db(), {QStringLiteral("Bo"), QStringLiteral("PC-02"),
                              QStringLiteral("1 Hour"), QStringLiteral("2:05:09 PM")});
        QCOMPARE(usages::find(db(), limited.id)->LimitMinutes, std::optional<qint64>(45));
        QCOMPARE(usages::find(db(), open.id)->LimitMinutes, std::nullopt);
        QCOMPARE(usages::list(db()).size(), 2);
        // The first row listed is Ann's, the limited usage started first.
        QCOMPARE(usages::list(db()).first().LimitMinutes, std::optional<qint64>(45));
    }

    // Only PCs paired as a running usage's computer hear of it; numbers match without regard to
    // letter case.
    void runningUsagesAreSentToPairedPcsOnly() {
        fx::addUsage(db(), {1, QStringLiteral("Ann"), QStringLiteral("PC-01"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM"), 45});
        fx::addUsage(db(), {2, QStringLiteral("Bo"), QStringLiteral("PC-02"),
                            QStringLiteral("1 Hour"), QStringLiteral("2:05:09 PM")});
        FakePcControl control;
        PcSync sync(db(), &control);
        sync.resendRunning(kNow);
        // Nothing is paired yet, so resending reaches no PC.
        QVERIFY(control.commands.isEmpty());

        control.pair(QStringLiteral("pc-01")); // pcsChanged resends at the clock's now
        control.commands.clear();
        sync.resendRunning(kNow);
        // The lower-case "pc-01" matched PC-01; 45 minutes gives 2700000 and 1:35:09 PM against
        // now gives 1800000.
        QCOMPARE(control.commands, QStringList{"startUsage PC-01 1 limit=2700000 elapsed=1800000"});

        control.commands.clear();
        // Pairing PC-02 triggers a resend by itself, with no explicit resendRunning call; with
        // PC-01 and PC-02 both paired, that gives two startUsage commands, and the last one is
        // PC-02's open usage.
        control.pair(QStringLiteral("PC-02"));
        QCOMPARE(control.sent("startUsage").size(), 2);
        QVERIFY(control.sent("startUsage").last().startsWith("startUsage PC-02 2 limit=none"));

        control.commands.clear();
        sync.usageEnded(QStringLiteral("PC-02"), 2, QStringLiteral("cancel"));
        // An end goes out as "endUsage", the computer, the usage number and the reason text.
        QCOMPARE(control.commands, QStringList{"endUsage PC-02 2 cancel"});
    }

    void withoutPcsNothingIsSent() {
        fx::addUsage(db(), {1, QStringLiteral("Ann"), QStringLiteral("PC-01"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM")});
        // After the controller is deleted, control() reports null, and the calls below must run
        // through without any controller to reach.
        auto* control = new FakePcControl;
        control->pair(QStringLiteral("PC-01"));
        PcSync sync(db(), control);
        delete control; // a hub gone before the till's windows must not be reached
        QCOMPARE(sync.control(), nullptr);
        sync.usageStarted(1, kNow);
        sync.usageEnded(QStringLiteral("PC-01"), 1, QStringLiteral("checkout"));
        sync.resendRunning(kNow);
        // A PcSync built with no controller at all must accept the same calls.
        PcSync none(db(), nullptr);
        none.usageStarted(1, kNow);
        none.resendRunning(kNow);
    }

    // A shop from before limits: its running usages stay open ones, and new ones keep theirs.
    void upgradedShopKeepsItsUsagesOpen() {
        std::unique_ptr<OldShop> old;
        std::unique_ptr<Database> owned;
        Database* shopDb = &db();
        if (testsRunOnServer()) {
            db().execute("ALTER TABLE tblNow DROP COLUMN LimitMinutes");
            migrations::setFileVersion(db(), 10);
        } else {
            old = std::make_unique<OldShop>();
            owned = old->open();
            shopDb = owned.get();
            QVERIFY(migrations::fileVersion(*shopDb) < 11);
        }
        Database& shop = *shopDb;
        // One running usage is written without a LimitMinutes value, in the old layout.
        shop.execute("DELETE FROM tblNow");
        shop.execute("INSERT INTO tblNow (ID, CustomerName, ComputerNo, Package, UsageFrom)"
                     " VALUES (5, 'Kim', 'PC-07', 'Night', '1:00:00 PM')");
        // Migrating brings the file to the newest version, 11.
        migrations::run(shop);
        QCOMPARE(migrations::fileVersion(shop), migrations::newestVersion());
        QCOMPARE(migrations::newestVersion(), 11);
        const std::optional<UsageRecord> kept = usages::find(shop, 5);
        QVERIFY(kept);
        QCOMPARE(kept->CustomerName, QStringLiteral("Kim"));
        // The usage from before migration has no limit, so it stays an open usage.
        QCOMPARE(kept->LimitMinutes, std::nullopt);
        usages::insert(shop, {6, QStringLiteral("Ann"), QStringLiteral("PC-08"),
                              QStringLiteral("Night"), QStringLiteral("1:10:00 PM"), 30});
        // After migration, a new usage keeps the 30-minute limit it was stored with.
        QCOMPARE(usages::find(shop, 6)->LimitMinutes, std::optional<qint64>(30));
    }
};

QTEST_GUILESS_MAIN(UsageLimitsTest)
#include "tst_usagelimits.moc"

// What each account may do: the administrator everything, an untouched cashier what cashiers
// could always do, and every refusal made by the store itself, whichever window asks.
#include "admin/ComputerCatalog.h"
#include "admin/PackageCatalog.h"
#include "admin/SettingsForm.h"
#include "admin/UserAccounts.h"
#include "billing/SaveBill.h"
#include "store/BillChanges.h"
#include "store/Bills.h"
#include "store/Computers.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Packages.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/Statement.h"
#include "store/UserRights.h"
#include "store/Users.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/OldShop.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ShopTest.h"
#include "usage/CancelUsage.h"

#include <QSet>
#include <QTest>

// Registering the type lets it be a QTest data column, as the data functions below use it.
Q_DECLARE_METATYPE(UserRight)

namespace fx = deskfixtures;

namespace {
const QString kCashier = QStringLiteral("Kim");
const QString kAdministrator = QStringLiteral("Admin");
// The second field is false for every cashier session in these tests and true only where the
// administrator acts.
const Session kCashierSession{kCashier, false};

// The last field is "1" for the administrator and "0" for the cashier; both accounts share the
// same password text.
void addAccounts(Database& db) {
    users::insert(db, {kAdministrator, QStringLiteral("x"), QString(), QStringLiteral("1")});
    users::insert(db, {kCashier, QStringLiteral("x"), QString(), QStringLiteral("0")});
}

// A COUNT query always returns exactly one row, so reading column 0 after a single next() gives
// the count.
qint64 countOf(Database& db, const char* sql) {
    Statement count(db, sql);
    count.next();
    return count.integer(0);
}

// A bill for usage 1 on PC1 with this total and bill discount.
BillTexts billOf(const QString& total, const QString& discount) {
    // Customer, computer and package match the running usage that prepareActions adds, so a saved
    // bill can close that usage. SubTotal is worked out as total minus discount, for example "100"
    // and "11" give "89", and Cash is always the full total.
    BillTexts bill;
    bill.Cashier = kCashier;
    bill.CustomerName = QStringLiteral("CASH");
    bill.ComputerNo = QStringLiteral("PC1");
    bill.Package = QStringLiteral("1 Hour");
    bill.Total = total;
    bill.Discount = discount;
    bill.SubTotal = QString::number(total.toDouble() - discount.toDouble());
    bill.Cash = total;
    return bill;
}

// Only DiscountLimit changes; every other setting is loaded and written back as it was, so the
// stored shop name stays the default the checks expect.
void setDiscountLimit(Database& db, int percent) {
    SettingsRecord record = *settings::load(db);
    record.DiscountLimit = percent;
    QVERIFY(settings::save(db, record));
}

// The actions each right guards, as the windows call them.
enum class Action {
    EditBill,
    DeleteBill,
    CancelUsage,
    SaveSettings,
    DeleteComputer,
    AddPackage,
    DeletePackage,
    // Saving a bill whose discount is above the shop's limit, which prepareActions sets to 10
    // percent.
    DiscountAboveLimit
};
} // namespace
Q_DECLARE_METATYPE(Action)

class UserRightsTest : public ShopTest {
    Q_OBJECT

    // The records every action works on: a bill, a running usage on PC1, a spare PC2, a package
    // nobody uses.
    void prepareActions() {
        // Bill 1 is the only bill, so a saved bill makes the count 2 and a refused one leaves it
        // at 1.
        addAccounts(db());
        bills::insert(db(), sampleBill(1));
        counters::setBillNo(db(), 1);
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
        fx::addPackage(db(), 2, QStringLiteral("Spare"));
        fx::addComputer(db(), QStringLiteral("PC1"), QStringLiteral("0"));
        fx::addComputer(db(), QStringLiteral("PC2"));
        // Usage 1 runs on PC1 with the same customer and package that billOf writes, so the cancel
        // and save actions both act on it.
        fx::addUsage(db(), {1, QStringLiteral("CASH"), QStringLiteral("PC1"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:00:00 PM")});
        // With a limit of 10 percent, the 11 on 100 that the discount action asks for lies just
        // above it.
        setDiscountLimit(db(), 10);
    }

    // True when the action was done; false when refused with nothing changed.
    bool act(Action action, const Session& session) {
        // A fixed moment is passed to edit and remove, so nothing depends on the real clock.
        const QDateTime at(QDate(2024, 3, 1), QTime(12, 0));
        switch (action) {
        case Action::EditBill: {
            BillRecord edited = sampleBill(1);
            edited.CustomerName = QStringLiteral("Changed");
            // Both the outcome and the stored record must agree; a reported Done that changed
            // nothing still counts as refused.
            return billchanges::edit(db(), edited, session, at) == billchanges::Outcome::Done &&
                   bills::find(db(), 1)->CustomerName == QLatin1String("Changed");
        }
        case Action::DeleteBill: {
            const bool done =
                billchanges::remove(db(), 1, session, at) == billchanges::Outcome::Done;
            return done && !bills::find(db(), 1);
        }
        case Action::CancelUsage: {
            const bool done = cancelUsage(db(), session, 1) == CancelOutcome::Cancelled;
            return done && fx::usages(db()).isEmpty();
        }
        case Action::SaveSettings: {
            // Starts from the stored record and changes only the shop name, so success is exactly
            // the rename that verifyUnchanged looks for.
            SettingsForm form = settingsform::fromRecord(*settings::load(db()));
            form.shopName = QStringLiteral("Renamed");
            const auto saved = settingsform::save(db(), session, form);
            // The save returns a variant; holding ShopSettings is the successful case.
            return std::holds_alternative<ShopSettings>(saved) &&
                   settings::load(db())->Shopname == QLatin1String("Renamed");
        }
        case Action::DeleteComputer:
            // PC2 has no usage, so the only ground for refusing its removal is the missing right.
            return computercatalog::remove(db(), QStringLiteral("PC2"), session) ==
                       ComputerChange::Done &&
                   !computers::find(db(), QStringLiteral("PC2"));
        case Action::AddPackage:
            // Package 3 named Night does not exist yet; verifyUnchanged checks that a refusal left
            // it absent.
            return packagecatalog::add(
                       db(), 3,
                       {QStringLiteral("Night"), QStringLiteral("5"), QString(), QString()},
                       session) == PackageChange::Done &&
                   packages::find(db(), QStringLiteral("Night"));
        case Action::DeletePackage:
            return packagecatalog::remove(db(), QStringLiteral("Spare"), session) ==
                       PackageChange::Done &&
                   !packages::find(db(), QStringLiteral("Spare"));
        case Action::DiscountAboveLimit:
            // 11 on a total of 100 is 11 percent, above the limit of 10; success means a second
            // row in tblBills.
            return billsave::store(db(), session,
                                   billOf(QStringLiteral("100"), QStringLiteral("11")), 1,
                                   QStringLiteral("3/1/24")) == billsave::Result::Saved &&
                   countOf(db(), "SELECT COUNT(*) FROM tblBills") == 2;
        }
        // Reached only for a value outside the listed actions, which then counts as not done.
        return false;
    }

    // Nothing of a refused action reached the store.
    void verifyUnchanged() {
        // Checks the records of every action at once, so a refused action that touched any other
        // record is caught as well. An audit count of 0 shows that a refused edit or delete wrote
        // no audit row.
        QCOMPARE(bills::find(db(), 1)->CustomerName, sampleBill(1).CustomerName);
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblBills"), qint64(1));
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblBillAudit"), qint64(0));
        QCOMPARE(fx::usages(db()).size(), 1);
        // The default shop name stays because the refused settings save never wrote its rename.
        QCOMPARE(settings::load(db())->Shopname, QStringLiteral("Internet Cafe"));
        QVERIFY(computers::find(db(), QStringLiteral("PC2")));
        QVERIFY(packages::find(db(), QStringLiteral("Spare")));
        QVERIFY(!packages::find(db(), QStringLiteral("Night")));
    }

private slots:
    void untouchedCashierHasWhatCashiersAlwaysHad_data() {
        QTest::addColumn<UserRight>("right");
        QTest::addColumn<bool>("allowed");
        // Cashiers always edited, deleted and reprinted bills, cancelled usages, saved the
        // settings and saw the reports; adding and deleting computers and packages was the
        // administrator's, and there was no discount limit or shift to close.
        QTest::newRow("edit bills") << UserRight::EditBills << true;
        QTest::newRow("delete bills") << UserRight::DeleteBills << true;
        QTest::newRow("reprint") << UserRight::Reprint << true;
        QTest::newRow("cancel usage") << UserRight::CancelUsage << true;
        QTest::newRow("discount above limit") << UserRight::DiscountAboveLimit << false;
        QTest::newRow("change settings") << UserRight::ChangeSettings << true;
        QTest::newRow("manage catalog") << UserRight::ManageCatalog << false;
        QTest::newRow("see reports") << UserRight::SeeReports << true;
        QTest::newRow("close other shifts") << UserRight::CloseOtherShifts << false;
    }
    void untouchedCashierHasWhatCashiersAlwaysHad() {
        QFETCH(UserRight, right);
        QFETCH(bool, allowed);
        addAccounts(db());
        QCOMPARE(userrights::cashierDefault(right), allowed);
        QCOMPARE(userrights::allowed(db(), kCashier, right), allowed);
        // The name in other letter case must resolve to the same account.
        QCOMPARE(userrights::allowed(db(), QStringLiteral("kIM"), right), allowed);
        QCOMPARE(userrights::allowed(db(), kCashierSession, right), allowed);
        QCOMPARE(userrights::of(db(), kCashier).at(right), allowed);
        // Defaults are worked out, never stored: reading every right leaves the rights table
        // empty.
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblUserRights"), qint64(0));
    }

    void captionsNameEveryRightOnce() {
        // Nine rights in all; the set of names must also reach nine, so no two rights share a
        // name.
        QCOMPARE(userrights::captions().size(), std::size_t(9));
        QSet<QString> names;
        for (const auto& [right, caption] : userrights::captions()) {
            QVERIFY(!caption.isEmpty());
            names.insert(userrights::name(right));
            // Every refusal text opens the same way, and the delete-bills text is checked whole
            // below.
            QVERIFY(userrights::refusalText(right).startsWith(QStringLiteral("You may not ")));
        }
        QCOMPARE(names.size(), 9);
        QCOMPARE(userrights::refusalText(UserRight::DeleteBills),
                 QStringLiteral("You may not delete bills. The administrator can allow it under "
                                "Manage Users."));
    }

    void theAdministratorMayDoEverythingAndKeepsIt() {
        addAccounts(db());
        for (const auto& [right, caption] : userrights::captions()) {
            // The administrator, here named in lower case, cannot be given a stored right; the
            // call reports NotFound, stores nothing and leaves every right allowed.
            QCOMPARE(userrights::set(db(), QStringLiteral("admin"), right, false),
                     userrights::SetResult::NotFound);
            QVERIFY(userrights::allowed(db(), kAdministrator, right));
        }
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblUserRights"), qint64(0));
    }

    void anUnknownNameMayNothing() {
        addAccounts(db());
        for (const auto& [right, caption] : userrights::captions()) {
            QVERIFY(!userrights::allowed(db(), QStringLiteral("Nobody"), right));
            // An unknown name is refused both by name and by session, and no right can be stored
            // for it.
            QVERIFY(!userrights::allowed(db(), Session{QStringLiteral("Nobody"), false}, right));
            QCOMPARE(userrights::set(db(), QStringLiteral("Nobody"), right, true),
                     userrights::SetResult::NotFound);
        }
    }

    void onlyTheAdministratorSetsRights() {
        addAccounts(db());
        // With a session, only the administrator's session may store a right; a cashier granting
        // itself catalog rights gets NotAllowed and nothing changes.
        QCOMPARE(userrights::set(db(), kCashierSession, kCashier, UserRight::ManageCatalog, true),
                 userrights::SetResult::NotAllowed);
        QVERIFY(!userrights::allowed(db(), kCashier, UserRight::ManageCatalog));
        QCOMPARE(userrights::set(db(), Session{kAdministrator, true}, kCashier,
                                 UserRight::ManageCatalog, true),
                 userrights::SetResult::Done);
        QVERIFY(userrights::allowed(db(), kCashier, UserRight::ManageCatalog));
    }

    // Each choice is the administrator's to make and to take back, for that one cashier.
    void aStoredChoiceReplacesTheDefault() {
        addAccounts(db());
        // A second cashier, Lee, shows that a choice stored for Kim touches no other account.
        users::insert(db(), {QStringLiteral("Lee"), QStringLiteral("x"), QString(), "0"});
        for (const auto& [right, caption] : userrights::captions()) {
            const bool fallback = userrights::cashierDefault(right);
            // Upper-case KIM finds the account Kim, and the choice flips that right away from its
            // default.
            QCOMPARE(userrights::set(db(), QStringLiteral("KIM"), right, !fallback),
                     userrights::SetResult::Done);
            QCOMPARE(userrights::allowed(db(), kCashier, right), !fallback);
            QCOMPARE(userrights::allowed(db(), QStringLiteral("Lee"), right), fallback);
            // Setting the default back still keeps a row: after all nine rights the table holds 9
            // rows, one per right, because the second set replaces the first rather than adding to
            // it.
            QCOMPARE(userrights::set(db(), kCashier, right, fallback), userrights::SetResult::Done);
            QCOMPARE(userrights::allowed(db(), kCashier, right), fallback);
        }
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblUserRights"), qint64(9));
    }

    void renamingCarriesTheRightsAndDeletingDropsThem() {
        addAccounts(db());
        QCOMPARE(userrights::set(db(), kCashier, UserRight::DeleteBills, false),
                 userrights::SetResult::Done);
        QCOMPARE(userrights::set(db(), kCashier, UserRight::ManageCatalog, true),
                 userrights::SetResult::Done);
        // Renaming via the lower-case name carries both stored choices to Kimberly, one refusing a
        // default right and one granting a right cashiers lack by default.
        QCOMPARE(accounts::renameAccount(db(), QStringLiteral("kim"), QStringLiteral("Kimberly")),
                 accounts::Result::Done);
        QVERIFY(!userrights::allowed(db(), QStringLiteral("Kimberly"), UserRight::DeleteBills));
        QVERIFY(userrights::allowed(db(), QStringLiteral("Kimberly"), UserRight::ManageCatalog));
        QCOMPARE(accounts::deleteUser(db(), QStringLiteral("Kimberly")), accounts::Result::Done);
        // Deleting the account removes its stored rights, so a later account of the same name
        // starts from the defaults.
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblUserRights"), qint64(0));
        // A new account under the old name starts from the defaults.
        QCOMPARE(accounts::addUser(db(), QStringLiteral("Kimberly"), QStringLiteral("pw")),
                 accounts::Result::Done);
        QVERIFY(userrights::allowed(db(), QStringLiteral("Kimberly"), UserRight::DeleteBills));
        QVERIFY(!userrights::allowed(db(), QStringLiteral("Kimberly"), UserRight::ManageCatalog));
    }

    void eachRightIsRefusedInTheStore_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<UserRight>("right");
        QTest::newRow("edit a bill") << Action::EditBill << UserRight::EditBills;
        QTest::newRow("delete a bill") << Action::DeleteBill << UserRight::DeleteBills;
        QTest::newRow("cancel a usage") << Action::CancelUsage << UserRight::CancelUsage;
        QTest::newRow("save the settings") << Action::SaveSettings << UserRight::ChangeSettings;
        QTest::newRow("delete a computer") << Action::DeleteComputer << UserRight::ManageCatalog;
        QTest::newRow("add a package") << Action::AddPackage << UserRight::ManageCatalog;
        QTest::newRow("delete a package") << Action::DeletePackage << UserRight::ManageCatalog;
        QTest::newRow("discount above the limit")
            << Action::DiscountAboveLimit << UserRight::DiscountAboveLimit;
    }
    void eachRightIsRefusedInTheStore() {
        QFETCH(Action, action);
        QFETCH(UserRight, right);
        prepareActions();
        // First the right is taken away and the action must be refused with nothing changed; then
        // a session for an account that no longer exists is refused too; finally the right is
        // granted again and the same action must succeed with no restart.
        QCOMPARE(userrights::set(db(), kCashier, right, false), userrights::SetResult::Done);
        QVERIFY(!act(action, kCashierSession));
        verifyUnchanged();
        // An account deleted while logged in may do nothing more either.
        QVERIFY(!act(action, Session{QStringLiteral("Gone"), false}));
        verifyUnchanged();
        // Given back (or given for the first time), it takes effect at once.
        QCOMPARE(userrights::set(db(), kCashier, right, true), userrights::SetResult::Done);
        // For catalog management and discount above the limit, which cashiers lack by default,
        // this is the first grant rather than a return.
        QVERIFY(act(action, kCashierSession));
    }

    // Reuses the same rows; the right column is not read here, since the administrator needs no
    // stored right.
    void theAdministratorIsNeverRefused_data() { eachRightIsRefusedInTheStore_data(); }
    void theAdministratorIsNeverRefused() {
        QFETCH(Action, action);
        prepareActions();
        QVERIFY(act(action, Session{kAdministrator, true}));
    }

    void theDiscountLimitHoldsAtItsEdge_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("saved");
        // 10 on 100 is exactly 10 percent and passes; 10.01 is just above and is refused.
        QTest::newRow("at the limit") << 10 << "100"
                                      << "10" << true;
        QTest::newRow("just above") << 10 << "100"
                                    << "10.01" << false;
        // 3.33 on 33.3 is exactly 10 percent in decimal terms and passes, while 3.331 is just
        // above and is refused.
        QTest::newRow("at the limit, decimals") << 10 << "33.3"
                                                << "3.33" << true;
        QTest::newRow("above, decimals") << 10 << "33.3"
                                         << "3.331" << false;
        // A limit of 0 allows only a zero discount, so even 0.01 is refused.
        QTest::newRow("no discount, limit 0") << 0 << "100"
                                              << "0" << true;
        QTest::newRow("any discount, limit 0") << 0 << "100"
                                               << "0.01" << false;
        // 60 on 50 is 120 percent, yet a limit of 100 lets it through, so 100 puts no limit on the
        // discount.
        QTest::newRow("100 limits nothing") << 100 << "50"
                                            << "60" << true;
        // Any discount on a total of 0 is refused under a limit of 10.
        QTest::newRow("a discount on nothing") << 10 << "0"
                                               << "1" << false;
    }
    void theDiscountLimitHoldsAtItsEdge() {
        QFETCH(int, limit);
        QFETCH(QString, total);
        QFETCH(QString, discount);
        QFETCH(bool, saved);
        prepareActions();
        setDiscountLimit(db(), limit);
        const auto result =
            billsave::store(db(), kCashierSession, billOf(total, discount), 1, "3/1/24");
        QCOMPARE(result, saved ? billsave::Result::Saved : billsave::Result::NotAllowed);
        // A refused save leaves the one bill and the running usage; a saved one adds bill 2 and
        // closes the usage.
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblBills"), qint64(saved ? 2 : 1));
        QCOMPARE(fx::usages(db()).size(), saved ? 0 : 1);
    }

    void notesAndCoinsAreReadAsAList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        // Empty text and blanks both give an empty list, meaning the drawer is counted as one
        // total.
        QTest::newRow("empty: one total") << "" << true << "";
        QTest::newRow("blanks only") << "   " << true << "";
        // Spaces and tabs both separate values, and the stored text lists them largest first.
        QTest::newRow("largest first") << "1 5000  0.5\t100" << true << "5000 100 1 0.5";
        // With the C locale only a point is a decimal point, so 0,25 is not a number.
        QTest::newRow("a comma is no decimal point here") << "0,25 1" << false << "";
        QTest::newRow("not a number") << "100 fifty" << false << "";
        QTest::newRow("zero") << "100 0" << false << "";
        QTest::newRow("negative") << "-5" << false << "";
        // 10 and 10.0 are the same value, so the list names one note twice and is refused.
        QTest::newRow("named twice") << "10 20 10.0" << false << "";
    }
    void notesAndCoinsAreReadAsAList() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        // The C locale is passed so the decimal point is always a point, whatever the machine's
        // locale.
        const auto parsed = shopsettings::parseDenominations(text, QLocale::c());
        QCOMPARE(parsed.has_value(), valid);
        if (parsed)
            QCOMPARE(shopsettings::denominationsText(*parsed), stored);
    }

    void theSettingsKeepTheLimitAndTheNotes() {
        addAccounts(db());
        SettingsForm form = settingsform::fromRecord(*settings::load(db()));
        // A fresh shop starts with a limit of 100, which limits nothing, and with no notes or
        // coins.
        QCOMPARE(form.discountLimit, 100);
        QCOMPARE(form.denominations, QString());
        form.discountLimit = 15;
        form.denominations = QStringLiteral("20 100 0.5");
        // Validation also rewrites the form's list, largest first, as the next check shows.
        QCOMPARE(settingsform::ValidateData(form, QLocale::c()), settingsform::Check::Valid);
        QCOMPARE(form.denominations, QStringLiteral("100 20 0.5"));
        // A cashier may save, since changing the settings is a cashier default.
        const auto saved = settingsform::save(db(), kCashierSession, form);
        QVERIFY(std::holds_alternative<ShopSettings>(saved));
        const ShopSettings shop = *shopsettings::from(*settings::load(db()));
        // What the save returns equals what is read back from the store.
        QCOMPARE(shop, std::get<ShopSettings>(saved));
        QCOMPARE(shop.discountLimitPercent, 15);
        QCOMPARE(shop.denominations, QList<double>({100, 20, 0.5}));
        // A word among the values makes the list invalid.
        form.denominations = QStringLiteral("20 x");
        QCOMPARE(settingsform::ValidateData(form, QLocale::c()),
                 settingsform::Check::InvalidDenominations);
    }

    // A shop from before rights were kept: every cashier keeps what cashiers could always do, no
    // discount is limited and the drawer is counted as one total.
    void anUpgradedShopChangesNothing() {
        std::unique_ptr<OldShop> old;
        std::unique_ptr<Database> owned;
        Database* shopDb = &db();
        // On the server the current schema is taken apart back to file version 8: the shift
        // tables, the time-limit and shift columns, the refusal function, the rights table and the
        // two new settings columns are all dropped.
        if (testsRunOnServer()) {
            // A shop as the version before made it on the server, without the shifts and the
            // usages' time limits above it.
            for (const char* sql :
                 {"ALTER TABLE tblNow DROP COLUMN LimitMinutes", "DROP TABLE tblShiftEntries",
                  "DROP TABLE tblShifts", "DROP FUNCTION quillmere_refuse_change()",
                  "ALTER TABLE tblBills DROP COLUMN ShiftNo",
                  "ALTER TABLE tblBillsDeleted DROP COLUMN ShiftNo"})
                db().execute(sql);
            db().execute("DROP TABLE tblUserRights");
            db().execute("ALTER TABLE tblSettings DROP COLUMN DiscountLimit");
            db().execute("ALTER TABLE tblSettings DROP COLUMN Denominations");
            migrations::setFileVersion(db(), 8);
        } else {
            // Otherwise a shop file is opened that is older than version 9.
            old = std::make_unique<OldShop>();
            owned = old->open();
            shopDb = owned.get();
            QVERIFY(migrations::fileVersion(*shopDb) < 9);
        }
        Database& shop = *shopDb;
        const QString cashier = QStringLiteral("Zed");
        // The cashier exists before migrating, so the migration meets an account that has no
        // stored rights.
        users::insert(shop, {cashier, QStringLiteral("x"), QString(), QStringLiteral("0")});
        migrations::run(shop);
        QCOMPARE(migrations::fileVersion(shop), migrations::newestVersion());
        const SettingsRecord record = *settings::load(shop);
        // After migrating, the limit is 100, so no discount is limited, and empty notes give an
        // empty list.
        QCOMPARE(record.DiscountLimit, qint64(100));
        QCOMPARE(record.Denominations, QString());
        QCOMPARE(shopsettings::from(record)->denominations, QList<double>());
        for (const auto& [right, caption] : userrights::captions())
            QCOMPARE(userrights::allowed(shop, cashier, right), userrights::cashierDefault(right));
        QCOMPARE(userrights::set(shop, QStringLiteral("ZED"), UserRight::Reprint, false),
                 userrights::SetResult::Done);
        QCOMPARE(userrights::set(shop, cashier, UserRight::Reprint, true),
                 userrights::SetResult::Done);
        // Setting Reprint off and then back on leaves one row, because the second set replaces the
        // first.
        QCOMPARE(countOf(shop, "SELECT COUNT(*) FROM tblUserRights"), qint64(1));
    }
};

// No window is opened here; every call goes to the store, so no widget application is needed.
QTEST_GUILESS_MAIN(UserRightsTest)
#include "tst_userrights.moc"

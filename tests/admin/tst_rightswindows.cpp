// Each right as the windows show it: a control the account may not use is disabled, its tooltip
// saying why; what an untouched cashier sees is what cashiers always saw.
#include "admin/frmPackages.h"
#include "admin/frmSettings.h"
#include "admin/frmUsers.h"
#include "billing/frmCheckout.h"
#include "records/frmEditBill.h"
#include "records/frmLog.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/Statement.h"
#include "store/UserRights.h"
#include "store/Users.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/CheckoutWindow.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// Registers UserRight as a metatype so it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(UserRight)

namespace fx = deskfixtures;

namespace {
// The cashier whose rights the tests take away. "Lee" stays untouched as the comparison account.
const QString kCashier = QStringLiteral("Kim");
const Session kCashierSession{kCashier, false};
const Session kAdministrator{QStringLiteral("Admin"), true};

// One administrator and two cashiers, all with password "x". The last value is "1" for the
// administrator and "0" for both cashiers.
void addAccounts(Database& db) {
    users::insert(db, {QStringLiteral("Admin"), QStringLiteral("x"), QString(), "1"});
    for (const char* cashier : {"Kim", "Lee"})
        users::insert(db, {QString::fromLatin1(cashier), QStringLiteral("x"), QString(), "0"});
}

// Finds a child widget by object name through WindowTest.
QWidget* control(QWidget* window, const QString& name) {
    return WindowTest::child(window, name);
}

// Disabled and saying why, or usable with no word of a refusal.
void verifyAllowed(QWidget* window, const QString& name, bool allowed, UserRight right) {
    QWidget* widget = control(window, name);
    QVERIFY2(widget->isEnabled() == allowed, qPrintable(name));
    if (allowed)
        QVERIFY2(widget->toolTip() != userrights::refusalText(right), qPrintable(name));
    else
        QCOMPARE(widget->toolTip(), userrights::refusalText(right));
}

void click(QWidget* window, const char* name) {
    QTest::mouseClick(WindowTest::child<QPushButton>(window, name), Qt::LeftButton);
}

// Returns the first column of the first row. The result of next() is not checked, so the query
// must always return a row.
qint64 countOf(Database& db, const char* sql) {
    Statement count(db, sql);
    count.next();
    return count.integer(0);
}
} // namespace

class RightsWindowsTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;

    // Each call replaces the previous temporary folder. The desk gets the stored settings and is
    // logged in directly with the given session, without the login window.
    frmQuillmere* openDesk(const Session& session) {
        folder = std::make_unique<QTemporaryDir>();
        auto* desk =
            new frmQuillmere(db(), *shopsettings::from(*settings::load(db())), folder->path());
        desk->show();
        desk->showLoggedIn(session);
        return desk;
    }
    // Selects the first usage, so the controls that act on a selected usage are judged with one
    // chosen.
    void chooseUsage(frmQuillmere* desk) {
        auto* list = child<QListView>(desk, "lisNetUsers");
        list->setCurrentIndex(list->model()->index(0, 0));
    }
    // Selects the first bill, so the bill controls are judged with a row chosen.
    frmLog* openLog(const Session& session) {
        auto* log = new frmLog(db(), session, ShopSettings{});
        log->show();
        pickRow(child<QTableView>(log, "lisData"), 0);
        return log;
    }

private slots:
    // The controls each right governs, on the desk and in the log.
    void aTakenRightDisablesItsControls_data() {
        // Each row names a right, the window that shows it and the controls that right governs.
        QTest::addColumn<UserRight>("right");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("cancel") << UserRight::CancelUsage << "desk" << QStringList{"cmdCancel"};
        QTest::newRow("reports") << UserRight::SeeReports << "desk"
                                 << QStringList{"cmdViewReport", "cmdReports"};
        QTest::newRow("settings") << UserRight::ChangeSettings << "desk"
                                  << QStringList{"lblSettings"};
        QTest::newRow("delete") << UserRight::DeleteBills << "log" << QStringList{"cmdDelete"};
        // Any window value other than "desk" or "log" opens the bill editor in open().
        QTest::newRow("edit") << UserRight::EditBills << "editor" << QStringList{"cmdUpdate"};
        QTest::newRow("reprint") << UserRight::Reprint << "editor" << QStringList{"cmdPrint"};
    }
    void aTakenRightDisablesItsControls() {
        QFETCH(UserRight, right);
        QFETCH(QString, window);
        QFETCH(QStringList, controls);
        // One package, computer and running usage for the desk, and three bills for the log and
        // the editor.
        addAccounts(db());
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
        fx::addComputer(db(), QStringLiteral("PC1"), QStringLiteral("0"));
        fx::addUsage(db(), {1, QStringLiteral("CASH"), QStringLiteral("PC1"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:00:00 PM")});
        addSampleBills(db(), 3);
        // Only this cashier loses the right; Lee and the administrator keep the defaults.
        QCOMPARE(userrights::set(db(), kCashier, right, false), userrights::SetResult::Done);
        // Builds the named window for a session. The editor is opened on bill "1".
        const auto open = [&](const Session& session) -> QWidget* {
            if (window == QLatin1String("desk")) {
                frmQuillmere* desk = openDesk(session);
                chooseUsage(desk);
                return desk;
            }
            if (window == QLatin1String("log"))
                return openLog(session);
            auto* editor = new frmEditBill(db(), session, ShopSettings{});
            editor->show();
            editor->setBillNo(QStringLiteral("1"));
            return editor;
        };
        QWidget* refused = open(kCashierSession);
        for (const QString& name : controls)
            verifyAllowed(refused, name, false, right);
        // Deleting all windows between sessions ensures child() finds the new window's control and
        // not one left from the previous window.
        deleteAllWindows();
        // Another cashier, untouched, and the administrator have the control as it always was.
        for (const Session& session : {Session{QStringLiteral("Lee"), false}, kAdministrator}) {
            QWidget* usable = open(session);
            for (const QString& name : controls)
                verifyAllowed(usable, name, true, right);
            deleteAllWindows();
        }
    }

    // Another cashier logging in at the same desk gets their own rights at once.
    void theDeskAsksAgainAtEveryLogin() {
        // The same desk re-reads the rights on each showLoggedIn: Lee's session shows the reports
        // button, Kim's does not, and giving the right back shows on the next login.
        addAccounts(db());
        QCOMPARE(userrights::set(db(), kCashier, UserRight::SeeReports, false),
                 userrights::SetResult::Done);
        frmQuillmere* desk = openDesk(Session{QStringLiteral("Lee"), false});
        verifyAllowed(desk, "cmdReports", true, UserRight::SeeReports);
        desk->showLoggedIn(kCashierSession);
        verifyAllowed(desk, "cmdReports", false, UserRight::SeeReports);
        QCOMPARE(userrights::set(db(), kCashier, UserRight::SeeReports, true),
                 userrights::SetResult::Done);
        desk->showLoggedIn(kCashierSession);
        verifyAllowed(desk, "cmdReports", true, UserRight::SeeReports);
    }

    // The log's Edit opens the window that edits and reprints: it goes only when both are taken.
    void theLogEditsOrReprints() {
        // Taking only EditBills still leaves Edit usable, because the editor can still reprint.
        // Once Reprint is also taken, picking another row updates the button, which then shows the
        // EditBills refusal.
        addAccounts(db());
        addSampleBills(db(), 3);
        QCOMPARE(userrights::set(db(), kCashier, UserRight::EditBills, false),
                 userrights::SetResult::Done);
        QWidget* log = openLog(kCashierSession);
        verifyAllowed(log, "cmdEdit", true, UserRight::EditBills);
        QCOMPARE(userrights::set(db(), kCashier, UserRight::Reprint, false),
                 userrights::SetResult::Done);
        pickRow(child<QTableView>(log, "lisData"), 1);
        verifyAllowed(log, "cmdEdit", false, UserRight::EditBills);
    }

    // A right taken while the log is open is refused by the store, and the log says so.
    void aRightTakenMeanwhileIsRefused() {
        addAccounts(db());
        addSampleBills(db(), 3);
        ScriptedMessageBoxes boxes;
        QWidget* log = openLog(kCashierSession);
        QCOMPARE(userrights::set(db(), kCashier, UserRight::DeleteBills, false),
                 userrights::SetResult::Done);
        click(log, "cmdDelete");
        QCOMPARE(boxes.lastText(), userrights::refusalText(UserRight::DeleteBills));
        QCOMPARE(countOf(db(), "SELECT COUNT(*) FROM tblBills"), qint64(3));
        verifyAllowed(log, "cmdDelete", false, UserRight::DeleteBills);
    }

    // A cashier without ManageCatalog gets a disabled Add. Once the right is given, a newly opened
    // window enables it.
    void managingTheCatalogIsForThoseGivenIt() {
        addAccounts(db());
        auto* refused = new frmPackages(db(), kCashierSession, ShopSettings{});
        refused->show();
        verifyAllowed(refused, "cmdAdd", false, UserRight::ManageCatalog);
        QCOMPARE(userrights::set(db(), kCashier, UserRight::ManageCatalog, true),
                 userrights::SetResult::Done);
        auto* given = new frmPackages(db(), kCashierSession, ShopSettings{});
        given->show();
        verifyAllowed(given, "cmdAdd", true, UserRight::ManageCatalog);
    }

    // The administrator ticks and clears each right of the chosen cashier; each is stored at once.
    void manageUsersStoresEachRight() {
        // Lee's Reprint is taken first, so the later checks show Lee's own stored rights rather
        // than anything clicked for Kim.
        addAccounts(db());
        QCOMPARE(userrights::set(db(), QStringLiteral("Lee"), UserRight::Reprint, false),
                 userrights::SetResult::Done);
        auto* window = new frmUsers(db(), kAdministrator);
        window->show();
        // Before any user is chosen, every right's box shows its caption and is disabled.
        for (const auto& [right, caption] : userrights::captions()) {
            auto* box =
                child<QCheckBox>(window, QStringLiteral("chkRight") + userrights::name(right));
            QCOMPARE(box->text(), caption);
            QVERIFY(!box->isEnabled());
        }
        auto* list = child<QListWidget>(window, "lisUsers");
        // Clicks the item's centre in the viewport, the way a user would, so the window's
        // selection handling runs.
        const auto choose = [&](const QString& name) {
            const QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
            QVERIFY(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(item).center());
        };
        choose(kCashier);
        for (const auto& [right, caption] : userrights::captions()) {
            auto* box =
                child<QCheckBox>(window, QStringLiteral("chkRight") + userrights::name(right));
            QVERIFY(box->isEnabled());
            // Each box starts at the cashier default. One click near its left edge, at mid-height,
            // flips the stored right at once.
            QCOMPARE(box->isChecked(), userrights::cashierDefault(right));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            QCOMPARE(userrights::allowed(db(), kCashier, right),
                     !userrights::cashierDefault(right));
        }
        // Choosing Lee shows Lee's stored state: Reprint cleared, DeleteBills still ticked and
        // allowed.
        choose(QStringLiteral("Lee"));
        QVERIFY(!child<QCheckBox>(window, "chkRightReprint")->isChecked());
        QVERIFY(child<QCheckBox>(window, "chkRightDeleteBills")->isChecked());
        QVERIFY(userrights::allowed(db(), QStringLiteral("Lee"), UserRight::DeleteBills));
    }

    // Invalid notes text is refused with a message and focus returns to the field. Nothing is
    // saved, so the limit stays 100 even though 15 was entered. Valid text then saves both, with
    // the notes stored largest first: "1 50 10" becomes "50 10 1".
    void theSettingsTakeTheLimitAndTheNotes() {
        addAccounts(db());
        ScriptedMessageBoxes boxes;
        auto* window = new frmSettings(db(), kCashierSession, QString());
        window->show();
        QApplication::setActiveWindow(window);
        auto* notes = child<QLineEdit>(window, "txtDenominations");
        notes->setText(QStringLiteral("100 fifty"));
        child<QSpinBox>(window, "spnDiscountLimit")->setValue(15);
        click(window, "cmdSave");
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Invalid notes and coins!")));
        QVERIFY(notes->hasFocus());
        QCOMPARE(settings::load(db())->DiscountLimit, qint64(100));
        notes->setText(QStringLiteral("1 50 10"));
        click(window, "cmdSave");
        QCOMPARE(settings::load(db())->DiscountLimit, qint64(15));
        QCOMPARE(settings::load(db())->Denominations, QStringLiteral("50 10 1"));
    }

    void theCheckoutRefusesADiscountAboveTheLimit() {
        FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(14, 5, 9)));
        CheckoutShop shop;
        SettingsRecord record = *settings::load(shop.db());
        // The limit is set both in the store and in the shop settings handed to the checkout, so
        // both agree on 5 percent.
        record.DiscountLimit = 5;
        QVERIFY(settings::save(shop.db(), record));
        shop.settings.discountLimitPercent = 5;
        shop.startUsage({});
        ScriptedMessageBoxes boxes;
        frmCheckout* window = newCheckout(shop);
        QVERIFY(window->opened());
        window->show();
        auto* discount = child<QLineEdit>(window, "txtDiscount");
        const double total = child<QLineEdit>(window, "txtTotal")->text().toDouble();
        QVERIFY(total > 0);
        discount->selectAll();
        // With a total of 30, 5 percent is 1.5, so ceil plus one gives 3, which is over the limit.
        // The whole text is selected first, so typing replaces the old discount.
        QTest::keyClicks(discount, QString::number(std::ceil(total * 0.05) + 1));
        QTest::keyClicks(child<QLineEdit>(window, "txtCash"), QStringLiteral("1000"));
        click(window, "cmdSave");
        QVERIFY2(boxes.lastText().contains(userrights::refusalText(UserRight::DiscountAboveLimit)),
                 qPrintable(boxes.lastText()));
        // The refusal keeps the window open and stores no bill.
        QVERIFY(window->isVisible());
        QCOMPARE(countOf(shop.db(), "SELECT COUNT(*) FROM tblBills"), qint64(0));
        // Within the limit the bill is stored.
        discount->selectAll();
        // With the same total of 30, floor(1.5) gives 1, which is within the limit, so the bill is
        // stored.
        QTest::keyClicks(discount, QString::number(std::floor(total * 0.05)));
        click(window, "cmdSave");
        QCOMPARE(countOf(shop.db(), "SELECT COUNT(*) FROM tblBills"), qint64(1));
    }
};

QTEST_MAIN(RightsWindowsTest)
#include "tst_rightswindows.moc"

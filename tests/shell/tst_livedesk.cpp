/*
 * Tests how the desk window follows changes that another till makes to the shared shop. Each test
 * adds usages, opens the desk over them, and changes the shop through a second connection,
 * otherTill_. It then calls storeChanged with a change kind, as the change listener would, and
 * checks the listed usages, counters, selection, buttons and settings. The last test connects a
 * real ChangeListener to a PostgreSQL server and checks three things: a notification reaching the
 * desk, a lost server showing on the desk, and the listener going away with the desk. init fixes
 * the clock on kDay so that day totals written under kDayText count as today's.
 */
#include "shell/LiveDesk.h"
#include "shell/UsageListModel.h"
#include "shell/frmQuillmere.h"
#include "store/ChangeListener.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/Usages.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <libpq-fe.h>

namespace fx = deskfixtures;

namespace {
// kDay is the clock's day, and kDayText is the same day in the text form passed to the day-totals
// fixture. Both must name one day for the sales labels to show those totals.
const QDate kDay(2024, 3, 15);
const QString kDayText = QStringLiteral("3/15/24");

// The id is carried into the guest and computer names; usage(2) gives "Guest 2" on "PC-2", which
// the checkout test reads back. Every usage is on the "1 Hour" package that init adds.
UsageRecord usage(qint64 id) {
    return {id, QStringLiteral("Guest %1").arg(id), QStringLiteral("PC-%1").arg(id),
            QStringLiteral("1 Hour"), QStringLiteral("1:15:00 PM")};
}

// What another till does to the shop while this desk is open.
enum class Elsewhere { StartUsage, RemoveUsage, SaveBill, Nothing };
} // namespace

// Registers Elsewhere with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Elsewhere)

// The desk follows what other tills change in the shop, as the change listener tells it; here
// the other till is a second connection to the shop file.
class LiveDeskTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock_;
    // otherTill_ is a second connection to the same shop. Its writes reach the desk only through
    // storeChanged or the listener, and cleanup closes it before the base class cleans up.
    std::unique_ptr<Database> otherTill_;
    // QPointer turns null when the desk is deleted, which the server test relies on.
    QPointer<frmQuillmere> desk_;

    // Usages are added before the desk is built, so its first load lists ids 1 to usages. It is
    // shown, logged in as an admin and made active so that mouse clicks reach it.
    void openDesk(int usages) {
        for (int id = 1; id <= usages; ++id)
            fx::addUsage(db(), usage(id));
        ShopSettings settings = *shopsettings::from(*settings::load(db()));
        desk_ = new frmQuillmere(db(), settings, shop().dir());
        desk_->show();
        desk_->showLoggedIn(Session{QStringLiteral("Admin"), true});
        QApplication::setActiveWindow(desk_);
    }
    template <typename T = QWidget> T* find(const char* name) { return child<T>(desk_, name); }
    QListView* list() { return find<QListView>("lisNetUsers"); }
    // Reads only the rows the model has fetched so far: the first page, plus any pages choose has
    // pulled in.
    QList<qint64> listedIds() {
        QList<qint64> ids;
        QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids.append(model->index(row, 0).data(UsageListModel::IdRole).toLongLong());
        return ids;
    }
    // Returns nullopt unless exactly one cell is selected.
    std::optional<qint64> chosenId() {
        const QModelIndexList chosen = list()->selectionModel()->selectedIndexes();
        if (chosen.size() != 1)
            return std::nullopt;
        return chosen.first().data(UsageListModel::IdRole).toLongLong();
    }
    // Chooses usage `id` as a click would, reading further pages of the list as scrolling does.
    void choose(qint64 id) {
        QAbstractItemModel* model = list()->model();
        // Scans the loaded rows and, if the id is missing, fetches another page and scans again.
        // When no page is left, QVERIFY2 records the failure and returns from choose.
        for (;;) {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data(UsageListModel::IdRole).toLongLong() == id) {
                    list()->scrollTo(index);
                    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                                      list()->visualRect(index).center());
                    return;
                }
            }
            QVERIFY2(model->canFetchMore({}), "the usage is not listed");
            model->fetchMore({});
        }
    }
    QString label(const char* name) { return find<QLabel>(name)->text(); }
    void rename(const QString& shopName, const QString& currencyUnit) {
        // Saves the settings through the other till, so the desk sees them only after
        // storeChanged.
        SettingsRecord record = *settings::load(*otherTill_);
        record.Shopname = shopName;
        record.CurrencyUnit = currencyUnit;
        QVERIFY(settings::save(*otherTill_, record));
    }

private slots:
    void init() {
        // The clock is fixed on kDay so that totals added under kDayText count as today's sales.
        clock_ = std::make_unique<FixedClock>(QDateTime(kDay, QTime(14, 5, 9)));
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
        otherTill_ = shop().open();
    }
    void cleanup() {
        otherTill_.reset();
        WindowTest::cleanup();
        clock_.reset();
    }

    // kind is what storeChanged is told. "computers" and "all" still make the desk reload usages,
    // and the "nothing" row checks that a reload without a change keeps ids 1 to 3. allSales is
    // the expected text of the all-sales label.
    void otherTillsChangesShow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Elsewhere>("change");
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addColumn<QString>("allSales");
        QTest::newRow("usage started")
            << "usages" << Elsewhere::StartUsage << QList<qint64>{1, 2, 3, 4} << "0";
        QTest::newRow("usage checked out")
            << "usages" << Elsewhere::RemoveUsage << QList<qint64>{1, 3} << "0";
        QTest::newRow("computers")
            << "computers" << Elsewhere::StartUsage << QList<qint64>{1, 2, 3, 4} << "0";
        QTest::newRow("bill with its usage checked out")
            << "bills" << Elsewhere::SaveBill << QList<qint64>{1, 2, 3} << "5";
        QTest::newRow("anything, after the connection was back")
            << "all" << Elsewhere::RemoveUsage << QList<qint64>{1, 3} << "0";
        QTest::newRow("nothing") << "all" << Elsewhere::Nothing << QList<qint64>{1, 2, 3} << "0";
    }
    void otherTillsChangesShow() {
        QFETCH(QString, kind);
        QFETCH(Elsewhere, change);
        QFETCH(QList<qint64>, listed);
        ScriptedMessageBoxes boxes;
        openDesk(3);
        QCOMPARE(listedIds(), (QList<qint64>{1, 2, 3}));
        switch (change) {
        case Elsewhere::StartUsage:
            fx::addUsage(*otherTill_, usage(4));
            break;
        case Elsewhere::RemoveUsage:
            QCOMPARE(usages::remove(*otherTill_, 2), 1);
            break;
        case Elsewhere::SaveBill:
            fx::addDayTotals(*otherTill_, kDayText, 5, 2.5, 300);
            break;
        case Elsewhere::Nothing:
            break;
        }
        desk_->storeChanged(kind);
        // The bill's own change of the usages comes as a change of its own.
        if (change == Elsewhere::SaveBill)
            QCOMPARE(listedIds(), (QList<qint64>{1, 2, 3}));
        else
            QCOMPARE(listedIds(), listed);
        // In every row the customers-in count equals the number of usages expected in the list.
        QCOMPARE(label("lblCustomersIn"), QString::number(listed.size()));
        QTEST(label("lblAllSales"), "allSales");
        // No row may show a message box, even though the list is reloaded.
        QVERIFY(boxes.shown.isEmpty());
    }

    // The last row saves the settings unchanged, so the desk must neither emit settingsChanged nor
    // retitle itself.
    void settingsSavedElsewhereApply_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("settings") << "settings" << true;
        QTest::newRow("anything") << "all" << true;
        QTest::newRow("settings as they were") << "settings" << false;
    }
    void settingsSavedElsewhereApply() {
        QFETCH(QString, kind);
        QFETCH(bool, renamed);
        openDesk(1);
        // Day totals of 1.5 other purchases and 120 income give the two labels checked below.
        // Their currency prefix shows which unit the desk applies, and LoadUsers shows them before
        // anything is renamed.
        fx::addDayTotals(db(), kDayText, 2, 1.5, 120);
        desk_->LoadUsers();
        const QString titleBefore = desk_->windowTitle();
        const QString unitBefore = desk_->shopSettings().currencyUnit;
        // Counts settingsChanged: one emission when the settings really changed, none when they
        // were saved as they were.
        QSignalSpy followers(desk_.data(), &frmQuillmere::settingsChanged);
        if (renamed)
            rename(QStringLiteral("Harbour Cafe"), QStringLiteral("USD"));
        else
            rename(desk_->shopSettings().shopName, unitBefore);
        desk_->storeChanged(kind);

        if (!renamed) {
            QCOMPARE(followers.count(), 0);
            QCOMPARE(desk_->windowTitle(), titleBefore);
            return;
        }
        // The title a save in this till's settings window gives.
        QCOMPARE(desk_->windowTitle(),
                 QStringLiteral("Harbour Cafe [ Brackwell Quillmere (Kelno1) - Pro Edition ]"));
        QCOMPARE(label("lblOtherPurchases"), QStringLiteral("USD 1.5"));
        QCOMPARE(label("lblTotalIncome"), QStringLiteral("USD 120"));
        QCOMPARE(desk_->shopSettings().shopName, QStringLiteral("Harbour Cafe"));
        QCOMPARE(followers.count(), 1);
        // The emitted settings equal the ones the desk now holds.
        QCOMPARE(followers.first().first().value<ShopSettings>(), desk_->shopSettings());
    }

    // The chosen usage stays chosen while it runs, also when it lies beyond the first page of the
    // list; Checkout and Cancel stay usable for it.
    void choiceSurvivesAReload_data() {
        QTest::addColumn<int>("usages");
        QTest::addColumn<qint64>("chosen");
        QTest::newRow("near the top") << 3 << qint64(2);
        QTest::newRow("beyond the first page") << UsageListModel::kPageSize + 40 << qint64(270);
    }
    void choiceSurvivesAReload() {
        QFETCH(int, usages);
        QFETCH(qint64, chosen);
        openDesk(usages);
        choose(chosen);
        QCOMPARE(chosenId(), chosen);
        // One usage is added and usage 1 is removed, so the list now starts at id 2 and the
        // customers-in count stays at usages. The selection must follow the chosen id across the
        // reload, not its row.
        fx::addUsage(*otherTill_, usage(usages + 1));
        QCOMPARE(usages::remove(*otherTill_, 1), 1);
        desk_->storeChanged(QStringLiteral("usages"));

        QCOMPARE(listedIds().first(), qint64(2));
        QCOMPARE(chosenId(), chosen);
        QVERIFY(find("cmdCheckout")->isEnabled());
        QVERIFY(find("cmdCancel")->isEnabled());
        QCOMPARE(label("lblCustomersIn"), QString::number(usages));
    }

    // Another till checked the chosen usage out: nothing is chosen any more.
    void chosenUsageVanishes() {
        ScriptedMessageBoxes boxes;
        openDesk(3);
        choose(2);
        // Removing the chosen usage clears the selection and disables Checkout and Cancel, without
        // a message box.
        QCOMPARE(usages::remove(*otherTill_, 2), 1);
        desk_->storeChanged(QStringLiteral("usages"));
        QCOMPARE(listedIds(), (QList<qint64>{1, 3}));
        QCOMPARE(chosenId(), std::nullopt);
        QVERIFY(!find("cmdCheckout")->isEnabled());
        QVERIFY(!find("cmdCancel")->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }

    // A checkout window open at this till keeps what it shows while the list behind it moves.
    void openCheckoutIsLeftAlone() {
        ScriptedMessageBoxes boxes;
        openDesk(2);
        choose(2);
        // Checkout opens a window for usage 2 and disables the desk. The window is found by its
        // object name among the visible windows.
        QTest::mouseClick(find("cmdCheckout"), Qt::LeftButton);
        QWidget* checkout = nullptr;
        for (QWidget* window : visibleWindows<QWidget>())
            if (window->objectName() == QLatin1String("frmCheckout"))
                checkout = window;
        QVERIFY(checkout);
        const QString customer = child<QLineEdit>(checkout, "txtCustomerName")->text();
        QCOMPARE(customer, QStringLiteral("Guest 2"));
        QVERIFY(!desk_->isEnabled());

        fx::addUsage(*otherTill_, usage(3));
        QCOMPARE(usages::remove(*otherTill_, 2), 1);
        // An "all" change reloads the list under the open window. The window keeps its customer
        // name and the desk stays disabled.
        desk_->storeChanged(QStringLiteral("all"));
        QCOMPARE(listedIds(), (QList<qint64>{1, 3}));
        QVERIFY(checkout->isVisible());
        QCOMPARE(child<QLineEdit>(checkout, "txtCustomerName")->text(), customer);
        QVERIFY(!desk_->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }

    // A change the desk cannot read leaves it as it was, without a message the cashier did not
    // ask for.
    void unreadableChangeLeavesTheDesk() {
        ScriptedMessageBoxes boxes;
        openDesk(2);
        choose(1);
        // Dropping a table makes the reload fail. The desk keeps its old list, count and
        // selection, and shows no box.
        otherTill_->execute("DROP TABLE tblNow");
        desk_->storeChanged(QStringLiteral("all"));
        QCOMPARE(listedIds(), (QList<qint64>{1, 2}));
        QCOMPARE(label("lblCustomersIn"), QStringLiteral("2"));
        QCOMPARE(chosenId(), qint64(1));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Put together as start-up does it, before the desk exists: a notification on the shop's
    // server reaches the desk within a second; a lost server shows on the desk until it is back;
    // the listener goes with the desk.
    void attachedDeskFollowsTheServer() {
        // Skipped where no PostgreSQL cluster can be started.
        if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        PgCluster cluster;
        QVERIFY2(cluster.isRunning(), qPrintable(cluster.error()));
        const QString url = cluster.createDatabase();
        QVERIFY2(!url.isEmpty(), qPrintable(cluster.error()));
        // Attaching is set up before the desk exists and takes effect when the desk is shown.
        // openDesk's show gives the desk a ChangeListener child for this URL.
        livedesk::attachWhenShown({url, {}, {}});
        openDesk(1);
        const QPointer<ChangeListener> listener = desk_->findChild<ChangeListener*>();
        QVERIFY(listener);
        QVERIFY(listener->isRunning());
        QLabel* server = find<QLabel>("lblServer");
        QVERIFY(!server->isVisibleTo(desk_));
        QSignalSpy changed(listener.data(), &ChangeListener::changed);
        // One changed signal arrives before this test changes anything. Waiting up to ten seconds
        // for it keeps it apart from the reaction to the notification below.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);

        fx::addUsage(*otherTill_, usage(2));
        // A separate libpq connection sends NOTIFY on quillmere_changes with the payload "usages",
        // as another till would. The desk must then list usage 2 within one second.
        PGconn* other = PQconnectdb(url.toUtf8().constData());
        PQclear(PQexec(other, "NOTIFY quillmere_changes, 'usages'"));
        PQfinish(other);
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(), (QList<qint64>{1, 2}), 1000);

        // Stopping the server must show lblServer with a tooltip within three seconds, and
        // restarting it must hide the label again within ten.
        QVERIFY2(cluster.stopServer(), qPrintable(cluster.error()));
        QTRY_VERIFY_WITH_TIMEOUT(server->isVisibleTo(desk_), 3000);
        QVERIFY(!server->toolTip().isEmpty());
        QVERIFY2(cluster.startAgain(), qPrintable(cluster.error()));
        QTRY_VERIFY_WITH_TIMEOUT(!server->isVisibleTo(desk_), 10000);

        // The listener is a child of the desk, so deleting the desk deletes it and the QPointer
        // turns null.
        delete desk_.data();
        QVERIFY(listener.isNull());
    }
};

QTEST_MAIN(LiveDeskTest)
#include "tst_livedesk.moc"

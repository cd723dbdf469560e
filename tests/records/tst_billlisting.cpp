#include "records/BillListModel.h"
#include "store/BillBatch.h"
#include "store/BillListing.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

namespace {
using Keys = std::vector<qint64>;

Keys allKeys(Database& db, const BillListing& listing) {
    return billlisting::keys(db, listing, std::nullopt, 1000);
}
} // namespace

class BillListingTest : public QObject {
    Q_OBJECT
private slots:
    // The search cases only read, so they share one shop.
    void initTestCase() {
        prepareTestProcess();
        shop_ = std::make_unique<TempShop>();
        db_ = shop_->open();
        addSearchBills(*db_);
    }
    void cleanupTestCase() {
        db_.reset();
        shop_.reset();
    }

    void searchesMatchTheWholeValue_data() {
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Keys>("expected");
        auto row = [](const char* name, BillSearch s, const char* v, Keys k) {
            QTest::newRow(name) << int(s) << QString::fromUtf8(v) << k;
        };
        row("all", BillSearch::All, "", {1, 2, 3, 4, 5, 6});
        row("bill no", BillSearch::BillNo, "5", {5});
        row("bill no with blanks", BillSearch::BillNo, " 5 ", {5});
        row("bill no missing", BillSearch::BillNo, "99", {});
        row("bill no letters", BillSearch::BillNo, "5abc", {});
        row("bill no quote", BillSearch::BillNo, "5'", {});
        row("bill no empty", BillSearch::BillNo, "", {});
        row("cashier quote", BillSearch::Cashier, "O'Brien", {2});
        row("cashier any case", BillSearch::Cashier, "o'brien", {2});
        row("cashier part", BillSearch::Cashier, "O'", {});
        row("customer quote", BillSearch::Customer, "O'Neil", {3, 5});
        row("customer empty", BillSearch::Customer, "", {});
        row("date", BillSearch::Date, "3/2/24", {4});
        row("date other", BillSearch::Date, "3/1/24", {1, 2, 3, 5, 6});
        row("computer quote", BillSearch::Computer, "PC'7", {4});
        row("package quote", BillSearch::Package, "Night 'n' Day", {5});
        row("package sql text", BillSearch::Package, "x' OR '1'='1", {});
    }
    void searchesMatchTheWholeValue() {
        QFETCH(int, search);
        QFETCH(QString, value);
        QFETCH(Keys, expected);
        QCOMPARE(allKeys(*db_, {BillSearch(search), value}), expected);
    }

    void keysComeInPagesAfterTheLastOne() {
        Database* db = db_.get();
        const BillListing all;
        QCOMPARE(billlisting::keys(*db, all, std::nullopt, 4), (Keys{1, 2, 3, 4}));
        QCOMPARE(billlisting::keys(*db, all, 4, 4), (Keys{5, 6}));
        QCOMPARE(billlisting::keys(*db, all, 6, 4), Keys{});
        const BillListing oneil{BillSearch::Customer, QStringLiteral("O'Neil")};
        QCOMPARE(billlisting::keys(*db, oneil, 3, 4), Keys{5});
    }

    void rowsHoldTheStoredValuesAsText() {
        Database* db = db_.get();
        const auto rows = billlisting::rows(*db, {BillSearch::Customer, "O'Neil"}, 1, 6);
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0].billNo, qint64(3));
        QCOMPARE(rows[1].billNo, qint64(5));
        QCOMPARE(
            rows[0].cells,
            QStringList({"3",        "admin", "O'Neil",     "3/1/24",      "10:30:00 AM", "PC01",
                         "Standard", "60",    "9:00:00 AM", "10:30:00 AM", "01:30",       "90",
                         "9",        "81",    "0",          "81",          "4.05",        "76.95",
                         "100",      "23.05", "(None)"}));
    }

    // Every listing is answered from an index, never by reading the whole table or sorting it.
    void everyListingRunsOnAnIndex_data() {
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("index");
        QTest::newRow("all") << int(BillSearch::All) << "INTEGER PRIMARY KEY";
        QTest::newRow("bill no") << int(BillSearch::BillNo) << "INTEGER PRIMARY KEY";
        QTest::newRow("cashier") << int(BillSearch::Cashier) << "idxBillsCashier";
        QTest::newRow("customer") << int(BillSearch::Customer) << "idxBillsCustomer";
        QTest::newRow("date") << int(BillSearch::Date) << "idxBillsDate";
        QTest::newRow("computer") << int(BillSearch::Computer) << "idxBillsComputer";
        QTest::newRow("package") << int(BillSearch::Package) << "idxBillsPackage";
    }
    void everyListingRunsOnAnIndex() {
        QFETCH(int, search);
        QFETCH(QString, index);
        const QStringList plan = billlisting::queryPlan(*db_, {BillSearch(search), "7"});
        QCOMPARE(plan.size(), 2);
        for (const QString& step : plan) {
            QVERIFY2(step.startsWith(QLatin1String("SEARCH TABLE tblBills USING")),
                     qPrintable(step));
            QVERIFY2(step.contains(index), qPrintable(step));
            QVERIFY2(!step.contains(QLatin1String("TEMP B-TREE")), qPrintable(step));
        }
    }

    void modelOpensWithOnePageAndFetchesTheRestInOrder() {
        TempShop shop;
        auto db = shop.open();
        // Stored from the highest number down, so that insertion order is not BillNo order.
        billbatch::insert(*db, 5000, [](qint64 i, BillRecord& r) {
            r = sampleBill(5000 - i);
            r.Cash = double(5000 - i);
        });
        BillListModel model(*db);
        model.load({});
        QCOMPARE(model.rowCount(), BillListModel::kPageSize);
        QVERIFY(model.canFetchMore({}));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));

        const QStringList numbers = columnTexts(&model, 0);
        QCOMPARE(numbers.size(), 5000);
        QVERIFY(!model.canFetchMore({}));
        for (int row = 0; row < numbers.size(); ++row)
            QCOMPARE(numbers[row], QString::number(row + 1));
        // Rows far apart read their own values, also after their page left the cache.
        QCOMPARE(model.index(4999, 18).data().toString(), QStringLiteral("5000"));
        QCOMPARE(model.index(0, 18).data().toString(), QStringLiteral("1"));
        QCOMPARE(model.index(2600, 18).data().toString(), QStringLiteral("2601"));
        QCOMPARE(model.billNoAt(2600), qint64(2601));
    }

    void modelShowsHeadersAndHoldsNothingForAnEmptyListing() {
        TempShop shop;
        auto db = shop.open();
        addSampleBills(*db, 3);
        BillListModel model(*db);
        model.load({BillSearch::Cashier, QStringLiteral("nobody")});
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.columnCount(), 21);
        QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Strat Time"));
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(),
                 QStringLiteral("Charge (Per Hour)"));
    }

    // A bill deleted elsewhere after it was listed shows empty cells; its neighbours are intact.
    void modelShowsABillGoneSinceListingAsEmpty() {
        TempShop shop;
        auto db = shop.open();
        addSampleBills(*db, 3);
        BillListModel model(*db);
        model.load({});
        QCOMPARE(model.rowCount(), 3);
        auto other = shop.open();
        QCOMPARE(bills::remove(*other, 2), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model.index(1, 0).data().toString(), QString());
        QCOMPARE(model.index(1, 18).data().toString(), QString());
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(model.index(2, 18).data().toString(), QStringLiteral("100"));
    }

    // A page that is exactly full is followed by an empty fetch, which ends the listing.
    void modelEndsOnAnExactlyFullPage() {
        TempShop shop;
        auto db = shop.open();
        addSampleBills(*db, BillListModel::kPageSize);
        BillListModel model(*db);
        model.load({});
        QCOMPARE(model.rowCount(), BillListModel::kPageSize);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), BillListModel::kPageSize);
        QVERIFY(!model.canFetchMore({}));
    }

private:
    std::unique_ptr<TempShop> shop_;
    std::unique_ptr<Database> db_;
};

QTEST_GUILESS_MAIN(BillListingTest)
#include "tst_billlisting.moc"

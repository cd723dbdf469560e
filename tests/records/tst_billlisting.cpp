/*
 * Checks the bill listings the store answers from the database, and the paged keys and model built
 * on them. It covers which bill numbers each search yields, how key runs page from either end
 * within bounds, and that every query runs on indexes and the tally. It also checks that deleted
 * bills merge into an administrator's listing in place. BillRowKeys and BillListModel must put
 * each bill in its own row whatever order pages are read in. The read-only search cases share one
 * shop filled in initTestCase, while every other case writes into the fresh database that db()
 * gives it. The helpers build scrambled books with known gaps, so each case can work out its
 * expected keys next to the code under test.
 */
#include "records/BillListModel.h"
#include "records/BillRowKeys.h"
#include "store/BillBatch.h"
#include "store/BillChanges.h"
#include "store/BillListing.h"
#include "store/BillTally.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ShopTest.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {
using Keys = std::vector<qint64>;

// The limit of 100000 is above any book these tests store (the largest is 8000 bills), so one run
// returns the listing's whole key list with nothing cut off.
Keys allKeys(Database& db, const BillListing& listing) {
    billlisting::KeyRun run;
    run.limit = 100000;
    return billlisting::keys(db, listing, run);
}

// limit caps the keys returned, skip passes over that many keys from the chosen end first, and
// downward reads from the highest key. For example, run(2, 1, true) on keys 1..6 skips 6 and
// returns {4, 5} in ascending order.
billlisting::KeyRun run(qint64 limit, qint64 skip = 0, bool downward = false) {
    billlisting::KeyRun r;
    r.limit = limit;
    r.skip = skip;
    r.downward = downward;
    return r;
}

// Bills 1..count stored from the highest number down, without every seventh; every third bill
// is O'Brien's. Insertion order and gaps must not show in any listing.
Keys addScrambledBills(Database& db, qint64 count) {
    // The batch hands out indexes 0..count-1, so bill numbers are stored from count down to 1.
    // With count 2900, index 0 stores bill 2900 and index 2899 stores bill 1. Cash equal to the
    // bill number makes column 18 readable as the bill number.
    billbatch::insert(db, count, [count](qint64 i, BillRecord& r) {
        r = sampleBill(count - i);
        r.Cash = double(count - i);
        // O'Brien's bills are exactly the multiples of 3, which onlyOBrien relies on to compute
        // the expected search result.
        if ((count - i) % 3 == 0)
            r.Cashier = QStringLiteral("O'Brien");
    });
    // kept is filled in ascending order, the order every listing must return whatever the
    // insertion order was.
    Keys kept;
    // All deletions share one transaction, committed once after the loop. With count 2900 it
    // removes the 414 multiples of 7 and keeps 2486 bills.
    Transaction deletions(db);
    for (qint64 billNo = 1; billNo <= count; ++billNo) {
        if (billNo % 7 == 0)
            bills::remove(db, billNo);
        else
            kept.push_back(billNo);
    }
    deletions.commit();
    return kept;
}

// Keeps the multiples of 3, the O'Brien bills. Because keys already lacks the multiples of 7,
// bills such as 21 and 42 are in neither list.
Keys onlyOBrien(const Keys& keys) {
    Keys found;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(found),
                 [](qint64 k) { return k % 3 == 0; });
    return found;
}
} // namespace

// ShopTest gives each case its own database through db(); only the search cases use searchDb,
// which is filled once for all of them.
class BillListingTest : public ShopTest {
    Q_OBJECT
private slots:
    // The search cases only read, so they share one shop.
    void initTestCase() {
        // searchShop must outlive searchDb, so cleanupTestCase resets the database first and the
        // shop after it.
        searchShop = std::make_unique<TempShop>();
        searchDb = searchShop->open();
        addSearchBills(*searchDb);
    }
    void cleanupTestCase() {
        searchDb.reset();
        searchShop.reset();
    }

    // Each row gives a search kind, the typed value, and the bill numbers expected from the six
    // search bills in ascending order. Blanks around a bill number are ignored. Letters or a quote
    // after the number match nothing. A cashier matches in any letter case but not by a prefix,
    // and an empty value matches nothing except under All.
    void searchesMatchTheWholeValue_data() {
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Keys>("expected");
        // The search column is an int, so the enum is cast both on the way in and on the way out.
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
        // extent must agree with the full key list: count is its size and lastKey its last key.
        // lastKey is 0 when nothing matches, as in the "bill no missing" row.
        const BillListing listing{BillSearch(search), value};
        QCOMPARE(allKeys(*searchDb, listing), expected);
        const billlisting::Extent extent = billlisting::extent(*searchDb, listing);
        QCOMPARE(extent.count, qint64(expected.size()));
        QCOMPARE(extent.lastKey, expected.empty() ? 0 : expected.back());
    }

    void keysRunFromEitherEndWithinBounds() {
        Database& searched = *searchDb;
        const BillListing all;
        // run(4, 3) skips keys 1..3 and reaches the end after three keys. run(4, 6) skips all six
        // and yields nothing.
        QCOMPARE(billlisting::keys(searched, all, run(4)), (Keys{1, 2, 3, 4}));
        QCOMPARE(billlisting::keys(searched, all, run(4, 3)), (Keys{4, 5, 6}));
        QCOMPARE(billlisting::keys(searched, all, run(2, 0, true)), (Keys{5, 6}));
        QCOMPARE(billlisting::keys(searched, all, run(2, 1, true)), (Keys{4, 5}));
        QCOMPARE(billlisting::keys(searched, all, run(4, 6)), Keys{});
        // from and to bound the keys inclusively. Read downward with limit 4 inside 2..4, only the
        // three keys in that range come back, still in ascending order.
        auto bounded = run(4, 0, true);
        bounded.from = 2;
        bounded.to = 4;
        QCOMPARE(billlisting::keys(searched, all, bounded), (Keys{2, 3, 4}));
        bounded.downward = false;
        // With from 5 above to 4 the range is empty, so the run is empty too.
        bounded.from = 5;
        QCOMPARE(billlisting::keys(searched, all, bounded), Keys{});
        // The O'Neil listing holds {3, 5}. With from = 4 the run starts after bill 3, and read
        // downward with limit 1 it gives the listing's last key, 5.
        const BillListing oneil{BillSearch::Customer, QStringLiteral("O'Neil")};
        auto afterThree = run(4);
        afterThree.from = 4;
        QCOMPARE(billlisting::keys(searched, oneil, afterThree), Keys{5});
        QCOMPARE(billlisting::keys(searched, oneil, run(1, 0, true)), Keys{5});
    }

    void rowsHoldTheStoredValuesAsText() {
        Database& searched = *searchDb;
        // The two numbers bound the bill numbers read, so both O'Neil bills come back. Each row's
        // 21 cells are the stored values as text in column order, with the reference column
        // reading "(None)".
        const auto rows = billlisting::rows(searched, {BillSearch::Customer, "O'Neil"}, 1, 6);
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
    // Counting too: a listing that can hold most of the book is counted from the tally.
    void everyListingRunsOnAnIndex_data() {
        // index is text that the first two plan steps must contain. tallied says whether
        // tblBillTally appears in exactly one step. The bill-number and date kinds are expected to
        // be counted without the tally.
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("tallied");
        QTest::newRow("all") << int(BillSearch::All) << "idxBillsNo" << true;
        QTest::newRow("bill no") << int(BillSearch::BillNo) << "INTEGER PRIMARY KEY" << false;
        QTest::newRow("cashier") << int(BillSearch::Cashier) << "idxBillsCashier" << true;
        QTest::newRow("customer") << int(BillSearch::Customer) << "idxBillsCustomer" << true;
        QTest::newRow("date") << int(BillSearch::Date) << "idxBillsDate" << false;
        QTest::newRow("computer") << int(BillSearch::Computer) << "idxBillsComputer" << true;
        QTest::newRow("package") << int(BillSearch::Package) << "idxBillsPackage" << true;
    }
    void everyListingRunsOnAnIndex() {
        QFETCH(int, search);
        QFETCH(QString, index);
        QFETCH(bool, tallied);
        if (testsRunOnServer())
            QSKIP("the file's query planner; a server plans by its own statistics");
        // The value "7" serves every kind. The plan must hold at least five steps, and the first
        // two are the page reads from either end.
        const QStringList plan = billlisting::queryPlan(*searchDb, {BillSearch(search), "7"});
        QVERIFY(plan.size() >= 5);
        QCOMPARE(plan.filter(QStringLiteral("tblBillTally")).size(), tallied ? 1 : 0);
        // Reading pages of numbers, from either end, is done on the search's own index.
        QVERIFY2(plan[0].contains(index) && plan[1].contains(index), qPrintable(plan.join('\n')));
        // Every step must search through an index rather than scan. No step may build a temporary
        // B-tree, which is how the planner shows a sort.
        for (const QString& step : plan) {
            QVERIFY2(step.startsWith(QLatin1String("SEARCH TABLE ")), qPrintable(step));
            QVERIFY2(!step.contains(QLatin1String("TEMP B-TREE")), qPrintable(step));
        }
    }

    // The administrator's view merges the deleted bills into their places, page by page from
    // either end, still on indexes alone.
    void deletedBillsJoinTheAdministratorsListingInPlace_data() {
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("value");
        QTest::newRow("all") << int(BillSearch::All) << "";
        QTest::newRow("bill no") << int(BillSearch::BillNo) << "35";
        QTest::newRow("cashier") << int(BillSearch::Cashier) << "O'Brien";
        QTest::newRow("date") << int(BillSearch::Date) << "3/1/24";
        QTest::newRow("package") << int(BillSearch::Package) << "Standard";
    }
    void deletedBillsJoinTheAdministratorsListingInPlace() {
        QFETCH(int, search);
        QFETCH(QString, value);
        // Three full pages plus seven bills, so paging crosses page boundaries and ends on a short
        // page.
        const int count = 3 * BillRowKeys::kPageSize + 7;
        // Index i stores bill i + 1 in ascending order, and every third bill is O'Brien's.
        billbatch::insert(db(), count, [](qint64 i, BillRecord& r) {
            r = sampleBill(i + 1);
            if ((i + 1) % 3 == 0)
                r.Cashier = QStringLiteral("O'Brien");
        });
        Keys every;
        Keys listed;
        const Session admin{QStringLiteral("admin"), true};
        for (qint64 billNo = 1; billNo <= count; ++billNo) {
            // This mirrors the data rows. The test expects the date 3/1/24 and the package
            // Standard to match every sample bill, bill-number search to find only 35, and the
            // cashier search to find the multiples of 3.
            const bool matches = BillSearch(search) == BillSearch::All ||
                                 BillSearch(search) == BillSearch::Date ||
                                 BillSearch(search) == BillSearch::Package ||
                                 (BillSearch(search) == BillSearch::BillNo && billNo == 35) ||
                                 (BillSearch(search) == BillSearch::Cashier && billNo % 3 == 0);
            // Every fifth bill and the last three are deleted, so the book ends on deleted bills
            // and the cashier's last key differs from the administrator's.
            const bool deleted = billNo % 5 == 0 || billNo > count - 3;
            if (deleted)
                QCOMPARE(billchanges::remove(db(), billNo, admin, {}), billchanges::Outcome::Done);
            if (matches)
                every.push_back(billNo);
            if (matches && !deleted)
                listed.push_back(billNo);
        }
        const BillListing cashiers{BillSearch(search), value};
        // The third field marks the administrator's listing, which includes deleted bills in
        // bill-number order.
        const BillListing administrators{BillSearch(search), value, true};
        QCOMPARE(allKeys(db(), cashiers), listed);
        QCOMPARE(allKeys(db(), administrators), every);
        QCOMPARE(billlisting::extent(db(), administrators).count, qint64(every.size()));
        QCOMPARE(billlisting::extent(db(), administrators).lastKey, every.back());
        // For the bill-number row, bill 35 is deleted (35 % 5 == 0), so the cashier's listing is
        // empty and its lastKey is 0.
        QCOMPARE(billlisting::extent(db(), cashiers).lastKey, listed.empty() ? 0 : listed.back());

        // Pages read from the end first, then from the start, meet without a gap or a repeat.
        BillRowKeys keys(db());
        // Pages are read from the last to the first and each is prepended. paged equals every only
        // if the pages meet with no gap and no repeat.
        keys.reset(administrators);
        Keys paged;
        for (int page = keys.pageCount() - 1; page >= 0; --page) {
            const auto& numbers = keys.page(page);
            paged.insert(paged.begin(), numbers.begin(), numbers.end());
        }
        QCOMPARE(paged, every);

        QStringList marked;
        // Each row carries a deleted flag, written as a "d" suffix so that order and flags are
        // compared in a single list.
        for (const auto& row : billlisting::rows(db(), administrators, every.front(), every.back()))
            marked << QString::number(row.billNo) + (row.deleted ? "d" : "");
        QStringList expected;
        for (qint64 billNo : every) {
            // This is the same deletion rule as in the loop above, recomputed for each listed
            // number.
            const bool deleted = billNo % 5 == 0 || billNo > count - 3;
            expected << QString::number(billNo) + (deleted ? "d" : "");
        }
        QCOMPARE(marked, expected);

        // Deleted bills are few: counting all of them may walk their table, never the bills'.
        if (testsRunOnServer())
            return;
        // Appending a space makes a step that ends in the table name still match, while a longer
        // table name that starts with tblBills does not.
        for (const QString& step : billlisting::queryPlan(db(), administrators)) {
            QVERIFY2(!step.contains(QLatin1String("TEMP B-TREE")), qPrintable(step));
            QVERIFY2(!(step + ' ').contains(QLatin1String("SCAN TABLE tblBills ")),
                     qPrintable(step));
        }
    }

    // The counts the database keeps agree with the bills after saves, edits and deletes, with
    // names in any letter case, and with what counting the stored bills afresh gives.
    void talliesCountWhatTheListingsHold() {
        // The customer names differ only in letter case, so the tallies must merge them. Every
        // fourth bill has no cashier, and computers cycle through PC0..PC2.
        const char* customers[] = {"CASH", "cash", "O'Neil", "Ann", "o'neil"};
        billbatch::insert(db(), 40, [&](qint64 i, BillRecord& r) {
            r = sampleBill(i + 1);
            r.CustomerName = QString::fromLatin1(customers[i % 5]);
            r.Cashier = i % 4 == 0 ? QString() : QStringLiteral("maria");
            r.ComputerNo = QStringLiteral("PC%1").arg(i % 3);
        });
        // These bills are removed through bills::remove, outside billchanges; each call reports
        // one row removed.
        for (qint64 billNo : {2, 7, 12})
            QCOMPARE(bills::remove(db(), billNo), 1);
        // Each edit moves a bill to customer ANN and package Gaming, so the counts for both its
        // old and new values must change.
        for (qint64 billNo : {1, 6, 21}) {
            BillRecord edited = *bills::find(db(), billNo);
            edited.CustomerName = QStringLiteral("ANN");
            edited.Package = QStringLiteral("Gaming");
            QCOMPARE(bills::update(db(), edited), 1);
        }
        // Bill 41 is inserted on its own after the batch, the single-save path.
        bills::insert(db(), sampleBill(41));

        // The empty listing is All. The values come in mixed letter case, and "nobody" is the only
        // listing allowed to come back empty.
        const QList<BillListing> listings = {
            {},
            {BillSearch::Customer, "cash"},
            {BillSearch::Customer, "o'NEIL"},
            {BillSearch::Customer, "ann"},
            {BillSearch::Customer, "nobody"},
            {BillSearch::Cashier, "MARIA"},
            {BillSearch::Cashier, "admin"},
            {BillSearch::Computer, "pc1"},
            {BillSearch::Package, "gaming"},
            {BillSearch::Package, "Standard"},
            {BillSearch::Date, "3/1/24"},
        };
        // The first pass checks the counts kept up through the saves, edits and deletes above.
        // billtally::fill then counts afresh, and the second pass checks that the counts still
        // agree.
        for (int pass = 0; pass < 2; ++pass) {
            for (const BillListing& listing : listings) {
                const Keys listed = allKeys(db(), listing);
                QVERIFY2(!listed.empty() || listing.value == QLatin1String("nobody"),
                         qPrintable(listing.value));
                QCOMPARE(billlisting::extent(db(), listing).count, qint64(listed.size()));
            }
            billtally::fill(db());
        }
    }

    // However the cashier moves through the list, each row shows the bill of its place.
    void pagesReadInAnyOrderMatchTheListing_data() {
        // order lists page indexes in the order a cashier might reach them. Some orders name pages
        // beyond a listing's end; the test skips those.
        QTest::addColumn<bool>("search");
        QTest::addColumn<QList<int>>("order");
        for (bool search : {false, true}) {
            const QByteArray listing = search ? "O'Brien " : "all ";
            QTest::newRow(listing + "forward")
                << search << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
            QTest::newRow(listing + "from the end") << search << QList<int>{9, 8, 7, 6, 5, 4, 3, 2};
            QTest::newRow(listing + "end, then start")
                << search << QList<int>{9, 0, 1, 8, 2, 7, 3, 6, 4, 5};
            QTest::newRow(listing + "middle first") << search << QList<int>{5, 4, 6, 0, 9, 2, 7};
        }
    }
    void pagesReadInAnyOrderMatchTheListing() {
        QFETCH(bool, search);
        QFETCH(QList<int>, order);
        // With pages of 256 keys, as billsStoredAfterTheCountDoNotShiftTheRows shows, the 2486
        // kept bills fill ten pages. O'Brien's 828 bills fill four pages, so most of the page
        // numbers in its orders do not exist.
        Keys expected = addScrambledBills(db(), 2900);
        const BillListing listing =
            search ? BillListing{BillSearch::Cashier, QStringLiteral("o'brien")} : BillListing{};
        if (search)
            expected = onlyOBrien(expected);
        BillRowKeys keys(db());
        keys.reset(listing);
        QCOMPARE(keys.count(), qint64(expected.size()));
        // seen starts at -1 for every row. Each page read in the scrambled order is copied in at
        // its own offset.
        Keys seen(expected.size(), -1);
        for (int page : order) {
            if (page >= keys.pageCount())
                continue;
            const Keys& read = keys.page(page);
            std::copy(read.begin(), read.end(),
                      seen.begin() + qsizetype(page) * BillRowKeys::kPageSize);
        }
        // A second sweep reads every page in order. Each key must match the expected listing, and
        // anything read earlier in the scrambled order must equal it.
        for (int page = 0; page < keys.pageCount(); ++page) {
            const Keys& read = keys.page(page);
            for (std::size_t i = 0; i < read.size(); ++i) {
                const std::size_t row = std::size_t(page) * BillRowKeys::kPageSize + i;
                QCOMPARE(read[i], expected[row]);
                QVERIFY(seen[row] == -1 || seen[row] == expected[row]);
            }
        }
    }

    // Pages next to what was read, and at either end, are cheap; the middle of a large book is
    // far until the cashier comes near it.
    void onlyPagesAwayFromEverythingReadAreFar() {
        // Exactly twenty full pages, so page 19 is the last one and is full.
        addSampleBills(db(), 20 * BillRowKeys::kPageSize);
        BillRowKeys keys(db());
        keys.reset({});
        QCOMPARE(keys.pageCount(), 20);
        // Before any page is read, the first and last pages and pages 8 and 11 count as near,
        // while 9 and 10 do not.
        QVERIFY(keys.isNear(0));
        QVERIFY(keys.isNear(19));
        QVERIFY(keys.isNear(8));
        QVERIFY(keys.isNear(11));
        QVERIFY(!keys.isNear(9));
        QVERIFY(!keys.isNear(10));
        // Reading page 10 returns bill 10 * kPageSize + 1 first, and afterwards page 9 and page 15
        // count as near.
        QCOMPARE(keys.page(10).front(), qint64(10 * BillRowKeys::kPageSize + 1));
        QVERIFY(keys.isNear(9));
        QVERIFY(keys.isNear(15));
    }

    // The list is a picture of the moment it was counted: a bill saved later does not push the
    // rows read from the end away from those read from the start.
    void billsStoredAfterTheCountDoNotShiftTheRows() {
        // With 600 bills the pages hold 1..256, 257..512 and 513..600.
        addSampleBills(db(), 600);
        BillRowKeys keys(db());
        keys.reset({});
        QCOMPARE(keys.page(0).back(), qint64(256));
        // Bill 601 is saved after the count. The count stays 600 and page 2 still ends on 600, so
        // the pages stay contiguous.
        bills::insert(db(), sampleBill(601));
        QCOMPARE(keys.count(), qint64(600));
        QCOMPARE(keys.page(2).back(), qint64(600));
        QCOMPARE(keys.page(1).front(), qint64(257));
        QCOMPARE(keys.page(1).back(), qint64(512));
    }

    void modelKnowsEveryRowAndReadsWhereTheViewLooks() {
        // 8000 scrambled bills keep 6858 after the multiples of 7 are removed. The last kept bill
        // is 8000, and its cash column 18 also reads 8000.
        const Keys kept = addScrambledBills(db(), 8000);
        BillListModel model(db());
        model.load({});
        QCOMPARE(model.rowCount(), int(kept.size()));
        const int last = model.rowCount() - 1;
        QCOMPARE(model.index(last, 0).data().toString(), QStringLiteral("8000"));
        QCOMPARE(model.index(last, 18).data().toString(), QStringLiteral("8000"));
        QCOMPARE(model.billNoAt(last), std::optional<qint64>(8000));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));

        // A row far from everything read shows empty until the view rests on it.
        const int middle = 3400;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.index(middle, 0).data().toString(), QString());
        // QTRY_VERIFY runs the event loop until the model's deferred read has reported a change.
        QTRY_VERIFY(!changed.isEmpty());
        const QModelIndex first = changed.first().at(0).toModelIndex();
        const QModelIndex lastChanged = changed.first().at(1).toModelIndex();
        QVERIFY(first.row() <= middle && middle <= lastChanged.row());
        const QString expected = QString::number(kept[middle]);
        QCOMPARE(model.index(middle, 0).data().toString(), expected);
        QCOMPARE(model.index(middle, 18).data().toString(), expected);
        // The selected bill is always known, near or far.
        QCOMPARE(model.billNoAt(5000), std::optional<qint64>(kept[5000]));
        // columnTexts reads every row of column 0, so the model must hand out exactly as many rows
        // as were kept.
        QCOMPARE(columnTexts(&model, 0).size(), int(kept.size()));
    }

    void modelShowsHeadersAndHoldsNothingForAnEmptyListing() {
        addSampleBills(db(), 3);
        BillListModel model(db());
        model.load({BillSearch::Cashier, QStringLiteral("nobody")});
        QCOMPARE(model.rowCount(), 0);
        // The columns exist even with no rows. The header texts are compared as the model gives
        // them, including "Strat Time".
        QCOMPARE(model.columnCount(), 21);
        QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Strat Time"));
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(),
                 QStringLiteral("Charge (Per Hour)"));
    }

    // A bill deleted elsewhere after it was listed shows empty cells; its neighbours are intact.
    void modelShowsABillGoneSinceListingAsEmpty() {
        addSampleBills(db(), 3);
        BillListModel model(db());
        model.load({});
        QCOMPARE(model.rowCount(), 3);
        // A second connection deletes bill 2 after the model has listed it. Row 1 then reads empty
        // in every column, while row 2 still shows bill 3 with cash 100.
        auto other = shop().open();
        QCOMPARE(bills::remove(*other, 2), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model.index(1, 0).data().toString(), QString());
        QCOMPARE(model.index(1, 18).data().toString(), QString());
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(model.index(2, 18).data().toString(), QStringLiteral("100"));
    }

    void modelEndsOnTheLastBillOfAFullPage_data() {
        QTest::addColumn<int>("bills");
        // A full page, and a full page plus one bill: either way the last row is the last bill,
        // and one row past it is invalid and gives no bill number.
        QTest::newRow("one full page") << BillListModel::kPageSize;
        QTest::newRow("one more") << BillListModel::kPageSize + 1;
    }
    void modelEndsOnTheLastBillOfAFullPage() {
        QFETCH(int, bills);
        addSampleBills(db(), bills);
        BillListModel model(db());
        model.load({});
        QCOMPARE(model.rowCount(), bills);
        QCOMPARE(model.index(bills - 1, 0).data().toString(), QString::number(bills));
        QVERIFY(!model.index(bills, 0).isValid());
        QCOMPARE(model.billNoAt(bills), std::nullopt);
    }

private:
    // The shop and its open database serve only the read-only search cases. They are created in
    // initTestCase and released in cleanupTestCase.
    std::unique_ptr<TempShop> searchShop;
    std::unique_ptr<Database> searchDb;
};

// The listing and model are tested without a widget application.
QTEST_GUILESS_MAIN(BillListingTest)
#include "tst_billlisting.moc"

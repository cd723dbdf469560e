#include "billing/TimeText.h"
#include "store/BillAudit.h"
#include "store/BillBatch.h"
#include "store/BillChanges.h"
#include "store/BillListing.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/DayTotals.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/Refusals.h"
#include "tests/support/ShopTest.h"

#include <QTest>
#include <functional>
#include <map>

using billchanges::Outcome;

Q_DECLARE_METATYPE(BillRecord)
Q_DECLARE_METATYPE(Session)
Q_DECLARE_METATYPE(billchanges::Outcome)

namespace {
const QDateTime kAt(QDate(2024, 3, 1), QTime(14, 5, 9));
const QString kAtText = QStringLiteral("2024-03-01 14:05:09");
const Session kCashier{QStringLiteral("maria"), false};
const Session kAdmin{QStringLiteral("admin"), true};

// Bills 1..3 of today, with today's totals holding them.
void addBillsOfToday(Database& db) {
    addSampleBills(db, 3);
    for (int i = 0; i < 3; ++i)
        daytotals::addBill(
            db, {timetext::shortDateText(QDate(2024, 3, 1)), 1, 90, 9, 81, 0, 81, 4.05, 76.95});
}

// A bill's audit rows as "Action|Field|Old|New|By|At".
QStringList trail(Database& db, qint64 billNo) {
    QStringList rows;
    for (const BillAuditRow& r : billaudit::history(db, billNo)) {
        rows << QStringList{QString::number(r.BillNo),
                            r.Action,
                            r.Field,
                            r.OldValue,
                            r.NewValue,
                            r.ChangedBy,
                            r.ChangedAt}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

QString editRow(const char* field, const QString& before, const QString& after,
                const Session& by = kCashier) {
    return QStringList{"2", "Edit", field, before, after, by.userName, kAtText}.join(
        QLatin1Char('|'));
}

QString actionRow(const QString& action, const Session& by) {
    return QStringList{"2", action, "", "", "", by.userName, kAtText}.join(QLatin1Char('|'));
}

qint64 countOf(Database& db, const char* sql) {
    Statement count(db, sql);
    count.next();
    return count.integer(0);
}

// Where a bill is and what the log counts: its fields where it is stored (live or deleted), the
// audit rows of the whole file, the counts of all bills and of its cashier.
QStringList stateOf(Database& db, qint64 billNo) {
    const auto live = bills::find(db, billNo);
    QStringList state;
    state << (live ? fieldsOf(*live).join(QLatin1Char('|')) : QStringLiteral("not listed"))
          << QString::number(billchanges::isDeleted(db, billNo))
          << QString::number(countOf(db, "SELECT count(*) FROM tblBillAudit"))
          << QString::number(billlisting::extent(db, {}).count)
          << QString::number(billlisting::extent(db, {BillSearch::Cashier, "admin"}).count);
    return state;
}
} // namespace

class BillChangesTest : public ShopTest {
    Q_OBJECT
private slots:
    void init() {
        addBillsOfToday(db());
        QCOMPARE(cashierSession(db()), kCashier);
    }

    void anEditRecordsEachChangedFieldOnce_data() {
        QTest::addColumn<BillRecord>("edited");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("storedDiscount");
        BillRecord bill = sampleBill(2);
        QTest::newRow("nothing changed") << bill << QStringList{} << 4.05;
        // Shown as 4.05 like the stored amount: not a change, and the number stays as it was.
        bill.Discount = 4.050000000000001;
        QTest::newRow("an amount that shows the same") << bill << QStringList{} << 4.05;

        bill = sampleBill(2);
        bill.CustomerName = QStringLiteral("D'Arcy");
        QTest::newRow("a text") << bill << QStringList{editRow("CustomerName", "CASH", "D'Arcy")}
                                << 4.05;

        bill = sampleBill(2);
        const QString before = bill.BillDate;
        bill.BillDate = timetext::shortDateText(QDate(2024, 2, 29));
        QTest::newRow("the date, and with it the day")
            << bill << QStringList{editRow("BillDate", before, bill.BillDate)} << 4.05;

        bill = sampleBill(2);
        bill.Cash = 250;
        QTest::newRow("an amount") << bill << QStringList{editRow("Cash", "100", "250")} << 4.05;

        bill = sampleBill(2);
        bill.Cashier = QStringLiteral("Admin");
        bill.Discount = 0.1 + 0.2;
        bill.Reference = QString();
        bill.Balance = -1.5;
        QTest::newRow("several, in column order, letter case counts")
            << bill
            << QStringList{editRow("Cashier", "admin", "Admin"), editRow("Discount", "4.05", "0.3"),
                           editRow("Balance", "23.05", "-1.5"), editRow("Reference", "(None)", "")}
            << 0.1 + 0.2;
    }
    void anEditRecordsEachChangedFieldOnce() {
        QFETCH(BillRecord, edited);
        QFETCH(QStringList, rows);
        QFETCH(double, storedDiscount);
        const QStringList before1 = fieldsOf(*bills::find(db(), 1));
        const QStringList totals = dayTotalsOf(db(), QDate(2024, 3, 1));

        QCOMPARE(billchanges::edit(db(), edited, kCashier, kAt),
                 rows.isEmpty() ? Outcome::Unchanged : Outcome::Done);
        QCOMPARE(trail(db(), 2), rows);
        QCOMPARE(fieldsOf(*bills::find(db(), 2)), fieldsOf(edited));
        Statement day(db(), "SELECT BillDay FROM tblBills WHERE BillNo = 2");
        QVERIFY(day.next());
        QCOMPARE(day.value(0), bills::dayOf(edited.BillDate));
        // Exactly, not nearly: a number shown the same must not move at all.
        QVERIFY(bills::find(db(), 2)->Discount == storedDiscount);
        QCOMPARE(fieldsOf(*bills::find(db(), 1)), before1);
        QVERIFY(trail(db(), 1).isEmpty());
        QCOMPARE(dayTotalsOf(db(), QDate(2024, 3, 1)), totals);
    }

    void editsAddUpInTheTrail() {
        BillRecord bill = sampleBill(2);
        bill.Cash = 250;
        QCOMPARE(billchanges::edit(db(), bill, kCashier, kAt), Outcome::Done);
        bill.Cash = 300;
        QCOMPARE(billchanges::edit(db(), bill, kAdmin, kAt), Outcome::Done);
        QCOMPARE(trail(db(), 2), QStringList({editRow("Cash", "100", "250"),
                                              editRow("Cash", "250", "300", kAdmin)}));
    }

    // Day totals keep a deleted bill, as they always have; a restore leaves them as they are.
    void aDeletedBillIsKeptAsideAndRestoredWhole() {
        const QStringList totals = dayTotalsOf(db(), QDate(2024, 3, 1));
        const QStringList bill2 = fieldsOf(*bills::find(db(), 2));

        QCOMPARE(billchanges::remove(db(), 2, kCashier, kAt), Outcome::Done);
        QVERIFY(!bills::find(db(), 2));
        QVERIFY(billchanges::isDeleted(db(), 2));
        QVERIFY(!billchanges::isDeleted(db(), 1));
        QCOMPARE(billlisting::extent(db(), {}).count, qint64(2));
        QCOMPARE(billlisting::extent(db(), {BillSearch::Cashier, "admin"}).count, qint64(2));
        QCOMPARE(billlisting::extent(db(), {BillSearch::BillNo, "2"}).count, qint64(0));
        QCOMPARE(dayTotalsOf(db(), QDate(2024, 3, 1)), totals);
        QCOMPARE(trail(db(), 2), QStringList{actionRow(billaudit::kDelete, kCashier)});

        QCOMPARE(billchanges::restore(db(), 2, kAdmin, kAt), Outcome::Done);
        QCOMPARE(fieldsOf(*bills::find(db(), 2)), bill2);
        QVERIFY(!billchanges::isDeleted(db(), 2));
        QCOMPARE(billlisting::extent(db(), {}).count, qint64(3));
        QCOMPARE(billlisting::extent(db(), {BillSearch::Cashier, "admin"}).count, qint64(3));
        QCOMPARE(dayTotalsOf(db(), QDate(2024, 3, 1)), totals);
        QCOMPARE(trail(db(), 2), QStringList({actionRow(billaudit::kDelete, kCashier),
                                              actionRow(billaudit::kRestore, kAdmin)}));
    }

    void whatCannotBeDoneChangesNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("billNo");
        QTest::addColumn<Session>("session");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("edit of a bill that is not there")
            << "edit" << qint64(9) << kAdmin << Outcome::NotFound;
        QTest::newRow("edit of a deleted bill")
            << "edit" << qint64(3) << kAdmin << Outcome::NotFound;
        QTest::newRow("delete of a bill that is not there")
            << "delete" << qint64(9) << kAdmin << Outcome::NotFound;
        QTest::newRow("delete again") << "delete" << qint64(3) << kAdmin << Outcome::NotFound;
        QTest::newRow("restore of a listed bill")
            << "restore" << qint64(1) << kAdmin << Outcome::NotFound;
        QTest::newRow("restore by a cashier")
            << "restore" << qint64(3) << kCashier << Outcome::NotAllowed;
    }
    void whatCannotBeDoneChangesNothing() {
        QFETCH(QString, action);
        QFETCH(qint64, billNo);
        QFETCH(Session, session);
        QFETCH(Outcome, outcome);
        QCOMPARE(billchanges::remove(db(), 3, kCashier, kAt), Outcome::Done);
        const QStringList before = stateOf(db(), billNo);
        BillRecord edited = sampleBill(billNo);
        edited.Cash = 1;
        const std::map<QString, std::function<Outcome()>> actions = {
            {"edit", [&] { return billchanges::edit(db(), edited, session, kAt); }},
            {"delete", [&] { return billchanges::remove(db(), billNo, session, kAt); }},
            {"restore", [&] { return billchanges::restore(db(), billNo, session, kAt); }}};
        QCOMPARE(actions.at(action)(), outcome);
        QCOMPARE(stateOf(db(), billNo), before);
    }

    // The change and its audit row go together: a failure at any write leaves neither.
    void aFailedChangeLeavesNoTraceAndNoHalfChange_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("edit, audit row refused") << "edit"
                                                 << "BEFORE INSERT ON tblBillAudit";
        QTest::newRow("edit, bill refused") << "edit"
                                            << "BEFORE UPDATE ON tblBills";
        QTest::newRow("delete, audit row refused") << "delete"
                                                   << "BEFORE INSERT ON tblBillAudit";
        QTest::newRow("delete, keeping refused") << "delete"
                                                 << "BEFORE INSERT ON tblBillsDeleted";
        QTest::newRow("delete, listing refused") << "delete"
                                                 << "BEFORE DELETE ON tblBills";
        QTest::newRow("restore, audit row refused") << "restore"
                                                    << "BEFORE INSERT ON tblBillAudit";
        QTest::newRow("restore, listing refused") << "restore"
                                                  << "BEFORE INSERT ON tblBills";
        QTest::newRow("restore, unkeeping refused") << "restore"
                                                    << "BEFORE DELETE ON tblBillsDeleted";
        QTest::newRow("edit, read-only file") << "edit"
                                              << "";
        QTest::newRow("delete, read-only file") << "delete"
                                                << "";
    }
    void aFailedChangeLeavesNoTraceAndNoHalfChange() {
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        if (action == "restore")
            QCOMPARE(billchanges::remove(db(), 2, kCashier, kAt), Outcome::Done);
        const QStringList before = stateOf(db(), 2);
        std::unique_ptr<Database> readOnly;
        Database* changed = &db();
        if (refusal.isEmpty()) {
            readOnly = std::make_unique<Database>(shop().databasePath(), TempShop::key(),
                                                  Database::Mode::ReadOnly);
            changed = readOnly.get();
        } else {
            refuseWrites(db(), QStringLiteral("refuse"), refusal);
        }
        BillRecord edited = sampleBill(2);
        edited.Cash = 250;
        edited.CustomerName = QStringLiteral("D'Arcy");
        const std::map<QString, std::function<void()>> actions = {
            {"edit", [&] { billchanges::edit(*changed, edited, kAdmin, kAt); }},
            {"delete", [&] { billchanges::remove(*changed, 2, kAdmin, kAt); }},
            {"restore", [&] { billchanges::restore(*changed, 2, kAdmin, kAt); }}};
        QVERIFY_THROWS_EXCEPTION(StoreError, actions.at(action)());
        readOnly.reset();
        if (!refusal.isEmpty())
            dropRefusal(db(), QStringLiteral("refuse"), refusal);
        QCOMPARE(stateOf(db(), 2), before);
        // The connection goes on working: the same change now goes through.
        const auto done = action == "edit"     ? billchanges::edit(db(), edited, kAdmin, kAt)
                          : action == "delete" ? billchanges::remove(db(), 2, kAdmin, kAt)
                                               : billchanges::restore(db(), 2, kAdmin, kAt);
        QCOMPARE(done, Outcome::Done);
    }
};

QTEST_GUILESS_MAIN(BillChangesTest)
#include "tst_billchanges.moc"

// Shifts in the store: the figures and the drawer a shift should hold, worked out by hand over two
// shifts at one till; the rules of opening and closing; changes refused once a shift is closed.
#include "billing/SaveBill.h"
#include "billing/TimeText.h"
#include "records/ShiftReport.h"
#include "store/BillChanges.h"
#include "store/Bills.h"
#include "store/Computers.h"
#include "store/Database.h"
#include "store/Shifts.h"
#include "store/ShopSettings.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Usages.h"
#include "store/UserRights.h"
#include "store/Users.h"
#include "tests/support/ShopTest.h"
#include "usage/CancelUsage.h"

#include <QTest>
#include <algorithm>
#include <numeric>
#include <thread>

// Registers CloseOutcome as a metatype, which QTest::addColumn and QFETCH need to carry it through
// the data table of closeRefusals.
Q_DECLARE_METATYPE(shifts::CloseOutcome)

namespace {

// Fixed clock times: shifts open in the morning, sales and bill changes happen at noon, and closes
// happen in the evening. Because of this, the stored times and report lines do not depend on when
// the test runs.
const QDateTime kMorning(QDate(2026, 5, 4), QTime(8, 0, 0));
const QDateTime kNoon(QDate(2026, 5, 4), QTime(12, 0, 0));
const QDateTime kEvening(QDate(2026, 5, 4), QTime(20, 0, 0));
// The default till. oneOpenShiftPerTill expects "FRONT" to count as the same till.
const QString kTill = QStringLiteral("Front");

// Filled positionally, so the order must match. For example, {60, 6, 54, 10, 64, 4, 60, 100, 40}
// reads as charge 60 less package discount 6 gives package charge 54, plus 10 other gives total
// 64, less discount 4 gives sub-total 60, and cash 100 leaves balance 40.
struct Amounts {
    double charge, packageDiscount, packageCharge, other, total, discount, subTotal, cash, balance;
};

// Adds the computer only when it is missing, so several usages can share one. It then starts a
// "Surf" usage under the given id.
void startUsage(Database& db, qint64 id, const QString& customer, const QString& computer) {
    if (!computers::find(db, computer))
        computers::insert(db, {computer, QStringLiteral("0")});
    usages::insert(db,
                   {id, customer, computer, QStringLiteral("Surf"), QStringLiteral("8:00:00 AM")});
}

// Uses 15 significant digits with 'g' format, so 60 becomes "60" and 4.5 becomes "4.5", without
// trailing zeros.
QString text(double amount) {
    return QString::number(amount, 'g', 15);
}

// Checks the usage out through the real bill save; returns the bill's number.
qint64 sell(Database& db, const Session& session, qint64 usageId, const Amounts& a) {
    // The usage must exist, because the optional is dereferenced unchecked.
    const auto usage = usages::find(db, usageId);
    BillTexts bill;
    bill.Cashier = session.userName;
    bill.CustomerName = usage->CustomerName;
    bill.ComputerNo = usage->ComputerNo;
    bill.Package = usage->Package;
    bill.BillDate = timetext::shortDateText(kNoon.date());
    bill.BillTime = timetext::timeOfDayText(kNoon.time());
    bill.Charge = text(a.charge);
    bill.PackageDiscount = text(a.packageDiscount);
    bill.PackageCharge = text(a.packageCharge);
    bill.OtherPurchases = text(a.other);
    bill.Total = text(a.total);
    bill.Discount = text(a.discount);
    bill.SubTotal = text(a.subTotal);
    bill.Cash = text(a.cash);
    bill.Balance = text(a.balance);
    bill.Reference = QStringLiteral("(None)");
    qint64 billNo = 0;
    // Returns 0 for any result other than Saved, so a caller comparing with an expected bill
    // number also catches a refused save.
    const auto result = billsave::store(db, session, bill, usageId, bill.BillDate, {}, &billNo);
    return result == billsave::Result::Saved ? billNo : 0;
}

// Rewrites a stored bill through billchanges::edit. Total is recomputed as PackageCharge + other,
// and the remaining amounts are taken as given. For example, (1, 20, 4, 70, 100, 30) on bill 1
// gives 54 + 20 = 74 total, 4 discount, 70 sub-total, 100 cash and 30 balance.
void edit(Database& db, const Session& session, qint64 billNo, double other, double discount,
          double subTotal, double cash, double balance) {
    BillRecord bill = *bills::find(db, billNo);
    bill.OtherPurchases = other;
    bill.Total = bill.PackageCharge + other;
    bill.Discount = discount;
    bill.SubTotal = subTotal;
    bill.Cash = cash;
    bill.Balance = balance;
    QCOMPARE(billchanges::edit(db, bill, session, kNoon), billchanges::Outcome::Done);
}

// Opens a shift at the till and returns a Session that carries its number. The outcome of
// shifts::open is not checked, and neither is the result of addCashier.
Session openShift(Database& db, const QString& user, bool admin, double openingFloat,
                  const QString& till = kTill) {
    // The store looks a cashier's rights up by name: the account must exist.
    if (!admin)
        users::addCashier(db, user, QStringLiteral("hash"));
    ShiftRecord shift;
    shifts::open(db, till, user, openingFloat, kMorning, shift);
    return Session{user, admin, till, shift.ShiftNo};
}

// The table name is pasted into the SQL, so callers pass only literal table names. It returns -1
// when the bill is not in that table, which keeps a missing bill apart from shift 0.
qint64 shiftOfBill(Database& db, const char* table, qint64 billNo) {
    Statement query(db,
                    (QByteArray("SELECT ShiftNo FROM ") + table + " WHERE BillNo = ?").constData());
    query.bind(1, billNo);
    return query.next() ? query.integer(0) : -1;
}

// Packs every figure into one line, so a single QCOMPARE shows all mismatches at once rather than
// stopping at the first.
QString describe(const ShiftFigures& f) {
    return QStringLiteral("customers %1 | %2 %3 %4 %5 %6 %7 %8 | cash %9 corrections %10 | "
                          "edits %11 deletes %12 restores %13 cancelled %14 | bills %15-%16")
        .arg(f.Customers)
        .arg(f.PackageNetCharge)
        .arg(f.PackageDiscount)
        .arg(f.PackageTotal)
        .arg(f.OtherPurchases)
        .arg(f.NetTotal)
        .arg(f.Discount)
        .arg(f.SubTotal)
        .arg(f.CashTaken)
        .arg(f.Corrections)
        .arg(f.Edits)
        .arg(f.Deletes)
        .arg(f.Restores)
        .arg(f.CancelledUsages)
        .arg(f.FirstBillNo)
        .arg(f.LastBillNo);
}

} // namespace

// The slots expect a store without shifts at their start: several of them expect their first shift
// to be number 1, and carriedFloat to be empty.
class ShiftsTest : public ShopTest {
    Q_OBJECT

private slots:
    // Two shifts at one till. Shift 1 (float 100): bill 1 pays 100 for 60 (change 40, holds 60),
    // bill 2 pays 20 for 30 (negative balance: no change, holds 20), a usage cancelled, bill 1
    // edited up to 70 (holds 70: +10), and usage 3 still running at the close. Expected
    // 100 + 80 + 10 = 190; counted 185. Shift 2 (float carried: 185): bill 3 for the handed-over
    // usage, 50 for 40 (holds 40), edited down to 35 (-5); bill 2 of shift 1 deleted (-20), bill
    // 1 deleted (-70), bill 2 restored (+20). Expected 185 + 40 - 75 = 150, counted 100 + 50.
    void figuresAndExpectedCashWorkedOutByHand() {
        Database& db = this->db();
        startUsage(db, 1, QStringLiteral("Ann"), QStringLiteral("PC1"));
        startUsage(db, 2, QStringLiteral("Ben"), QStringLiteral("PC2"));
        startUsage(db, 3, QStringLiteral("Cal"), QStringLiteral("PC3"));
        startUsage(db, 4, QStringLiteral("Dee"), QStringLiteral("PC4"));

        const Session maria = openShift(db, QStringLiteral("maria"), false, 100);
        // Bill 1: 60 owed, 100 paid, 40 given back, so the drawer keeps 60.
        QCOMPARE(sell(db, maria, 1, {60, 6, 54, 10, 64, 4, 60, 100, 40}), 1);
        // Bill 2 is underpaid by 10, so the balance is -10. The drawer keeps only the 20 paid.
        QCOMPARE(sell(db, maria, 2, {30, 0, 30, 0, 30, 0, 30, 20, -10}), 2);
        // Usage 4 is cancelled and shows as "cancelled 1". Usage 3 is left running and is the one
        // handed over at the close.
        QCOMPARE(cancelUsage(db, maria, 4), CancelOutcome::Cancelled);
        edit(db, maria, 1, 20, 4, 70, 100, 30);
        // The sale columns keep the amounts as sold: package 60 + 30 = 90 and sub-total 60 + 30 =
        // 90. The edit shows only as corrections 10, and cash is 60 + 20 = 80.
        QCOMPARE(describe(shifts::figures(db, maria.shiftNo)),
                 QStringLiteral("customers 2 | 90 6 84 10 94 4 90 | cash 80 corrections 10 | "
                                "edits 1 deletes 0 restores 0 cancelled 1 | bills 1-2"));
        ShiftRecord first;
        // A plain counted amount of 185, with no notes or coins listed. Because the count is 5
        // below the expected 190, a note is supplied.
        QCOMPARE(shifts::close(db, maria.shiftNo, DrawerCount{{}, 185}, QStringLiteral("5 short"),
                               maria, kEvening, &first),
                 shifts::CloseOutcome::Closed);
        // Expected is float 100 + cash 80 + correction 10 = 190. Difference is counted minus
        // expected: 185 - 190 = -5.
        QCOMPARE(first.Expected, 190.0);
        QCOMPARE(first.Counted, 185.0);
        QCOMPARE(first.Difference, -5.0);
        QCOMPARE(first.UsagesHandedOver, 1);
        QCOMPARE(first.ZNo, 1);
        // The record filled by close equals the one stored, field for field.
        QCOMPARE(shifts::find(db, maria.shiftNo), std::optional<ShiftRecord>(first));
        // Snapshots of shift 1's entries and Z report, taken before shift 2 touches shift 1's
        // bills.
        const auto firstEntries = shifts::entries(db, maria.shiftNo);
        const ShopSettings settings;
        const auto zReport = shiftreport::linesOf(db, maria.shiftNo, settings, kEvening);

        // The next float at this till is the amount counted at the last close.
        QCOMPARE(shifts::carriedFloat(db, kTill), std::optional<double>(185));
        const Session john = openShift(db, QStringLiteral("john"), true, 185);
        // Bill 3 is usage 3 handed over from shift 1: 45 - 4.5 = 40.5, less 0.5 discount = 40,
        // paid 50, so the drawer keeps 40.
        QCOMPARE(sell(db, john, 3, {45, 4.5, 40.5, 0, 40.5, 0.5, 40, 50, 10}), 3);
        // Edited down to a sub-total of 35, which is a -5 correction against shift 2.
        edit(db, john, 3, 0, 5.5, 35, 50, 15);
        // Deleting and restoring shift 1's bills counts against the shift doing it: -20 - 70 + 20
        // = -50. Together with the -5 edit, corrections come to -75.
        QCOMPARE(billchanges::remove(db, 2, john, kNoon), billchanges::Outcome::Done);
        QCOMPARE(billchanges::remove(db, 1, john, kNoon), billchanges::Outcome::Done);
        QCOMPARE(billchanges::restore(db, 2, john, kNoon), billchanges::Outcome::Done);
        QCOMPARE(
            describe(shifts::figures(db, john.shiftNo)),
            QStringLiteral("customers 1 | 45 4.5 40.5 0 40.5 0.5 40 | cash 40 corrections -75 | "
                           "edits 1 deletes 2 restores 1 cancelled 0 | bills 3-3"));
        ShiftRecord second;
        // The count is given as one 100 and one 50, so it totals 150. CountDetail records those
        // denominations as text.
        QCOMPARE(shifts::close(db, john.shiftNo, DrawerCount{{{100, 1}, {50, 1}}, 0}, {}, john,
                               kEvening, &second),
                 shifts::CloseOutcome::Closed);
        // Expected is 185 + 40 - 75 = 150, which equals the count, so the difference is 0 and no
        // note is needed.
        QCOMPARE(second.Expected, 150.0);
        QCOMPARE(second.Difference, 0.0);
        QCOMPARE(second.CountDetail, QStringLiteral("100 x 1; 50 x 1"));
        QCOMPARE(second.UsagesHandedOver, 0);
        QCOMPARE(second.ZNo, 2);

        // The close of shift 1 and its Z report are as they were, whatever shift 2 did to its
        // bills.
        QCOMPARE(shifts::find(db, maria.shiftNo), std::optional<ShiftRecord>(first));
        QCOMPARE(shifts::entries(db, maria.shiftNo), firstEntries);
        QCOMPARE(shiftreport::linesOf(db, maria.shiftNo, settings, kEvening), zReport);
        // Each bill is the sale of the one shift that sold it, deleted and restored or not.
        QCOMPARE(shiftOfBill(db, "tblBills", 2), maria.shiftNo);
        QCOMPARE(shiftOfBill(db, "tblBillsDeleted", 1), maria.shiftNo);
        QCOMPARE(shiftOfBill(db, "tblBills", 3), john.shiftNo);
    }

    // A till has one open shift; its next opens under the next number once it is closed, with
    // the float counted at the close.
    void oneOpenShiftPerTill() {
        Database& db = this->db();
        // Nothing has closed at this till yet, so there is no float to carry.
        QCOMPARE(shifts::carriedFloat(db, kTill), std::nullopt);
        ShiftRecord shift;
        QCOMPARE(shifts::open(db, kTill, QStringLiteral("maria"), 50, kMorning, shift),
                 shifts::OpenOutcome::Opened);
        QCOMPARE(shift.ShiftNo, 1);
        ShiftRecord again;
        // "FRONT" is taken as the Front till, so the open is refused. `again` is filled with the
        // shift already open there.
        QCOMPARE(
            shifts::open(db, QStringLiteral("FRONT"), QStringLiteral("john"), 10, kNoon, again),
            shifts::OpenOutcome::TillHasOpenShift);
        QCOMPARE(again, shift);
        ShiftRecord other;
        // Another till opens alongside and takes the next number, 2. This shows that shift numbers
        // are shared across tills.
        QCOMPARE(shifts::open(db, QStringLiteral("Back"), QStringLiteral("john"), 10, kNoon, other),
                 shifts::OpenOutcome::Opened);
        QCOMPARE(other.ShiftNo, 2);
        QCOMPARE(shifts::openAt(db, kTill), std::optional<ShiftRecord>(shift));
        const Session maria{QStringLiteral("maria"), false, kTill, 1};
        QCOMPARE(shifts::close(db, 1, DrawerCount{{}, 50}, {}, maria, kEvening),
                 shifts::CloseOutcome::Closed);
        QCOMPARE(shifts::openAt(db, kTill), std::nullopt);
        // The carried float is the 50 counted at the close. Back's shift is still open, so Back
        // has nothing to carry yet.
        QCOMPARE(shifts::carriedFloat(db, kTill), std::optional<double>(50));
        QCOMPARE(shifts::carriedFloat(db, QStringLiteral("Back")), std::nullopt);
        // The reopened shift takes number 3, after Back's 2, and does not reuse 1.
        QCOMPARE(shifts::open(db, kTill, QStringLiteral("maria"), 50, kEvening, shift),
                 shifts::OpenOutcome::Opened);
        QCOMPARE(shift.ShiftNo, 3);
    }

    // A cashier renamed mid-shift still finds their shift at the next login; a closed shift keeps
    // the name it was closed under.
    void renamedCashierKeepsTheOpenShift() {
        Database& db = this->db();
        // maria exists before openShift, which tries to add her again; openShift does not check
        // that result.
        QCOMPARE(users::addCashier(db, QStringLiteral("maria"), QStringLiteral("hash")),
                 users::WriteResult::Done);
        const Session first = openShift(db, QStringLiteral("maria"), false, 10);
        QCOMPARE(shifts::close(db, first.shiftNo, DrawerCount{{}, 10}, {}, first, kNoon),
                 shifts::CloseOutcome::Closed);
        const Session second =
            openShift(db, QStringLiteral("maria"), false, 10, QStringLiteral("Back"));
        // The rename looks the user up by "MARIA", a different case from the stored name.
        QCOMPARE(users::rename(db, QStringLiteral("MARIA"), QStringLiteral("marie")),
                 users::WriteResult::Done);
        // The open shift follows the rename, while the closed shift below keeps the old name.
        QCOMPARE(shifts::openAt(db, QStringLiteral("Back"))->Cashier, QStringLiteral("marie"));
        QCOMPARE(shifts::find(db, first.shiftNo)->Cashier, QStringLiteral("maria"));
        QVERIFY(second.shiftNo != first.shiftNo);
    }

    // Z numbers follow the order of the closes, not of the shifts, and page newest first.
    void zNumbersInOrderOfClosing() {
        Database& db = this->db();
        // Three tills, so three shifts can be open at once and be closed in any order.
        const Session a = openShift(db, QStringLiteral("a"), false, 0, QStringLiteral("T1"));
        const Session b = openShift(db, QStringLiteral("b"), false, 0, QStringLiteral("T2"));
        const Session c = openShift(db, QStringLiteral("c"), false, 0, QStringLiteral("T3"));
        // Closing b, c, a in that order gives them Z 1, 2 and 3.
        for (const Session* s : {&b, &c, &a})
            QCOMPARE(shifts::close(db, s->shiftNo, DrawerCount{}, {}, *s, kEvening),
                     shifts::CloseOutcome::Closed);
        QCOMPARE(shifts::find(db, b.shiftNo)->ZNo, 1);
        QCOMPARE(shifts::findZ(db, 2)->ShiftNo, c.shiftNo);
        QCOMPARE(shifts::findZ(db, 3)->ShiftNo, a.shiftNo);
        QCOMPARE(shifts::findZ(db, 4), std::nullopt);
        QStringList pages;
        // closedPage(before, 2) returns up to two closes below Z `before`, newest first, with 0
        // meaning the newest page. 0 gives 3,2; 3 gives 2,1; 1 gives nothing.
        for (qint64 before : {0, 3, 1}) {
            QStringList page;
            for (const ShiftRecord& r : shifts::closedPage(db, before, 2))
                page << QString::number(r.ZNo);
            pages << page.join(u',');
        }
        QCOMPARE(pages, (QStringList{"3,2", "2,1", ""}));
    }

    void closeRefusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<double>("counted");
        QTest::addColumn<QString>("note");
        QTest::addColumn<shifts::CloseOutcome>("outcome");
        // The shift is maria's, float 20 and one sale holding 10: 30 expected.
        QTest::newRow("matches") << "maria" << false << 30.0 << "" << shifts::CloseOutcome::Closed;
        // The cashier name is matched regardless of case.
        QTest::newRow("user name in other case")
            << "MARIA" << false << 30.0 << "" << shifts::CloseOutcome::Closed;
        // A note of only spaces counts as no note.
        QTest::newRow("short without a note")
            << "maria" << false << 25.0 << "  " << shifts::CloseOutcome::NoteNeeded;
        // Being over by just 0.5 needs a note too.
        QTest::newRow("over without a note")
            << "maria" << false << 30.5 << "" << shifts::CloseOutcome::NoteNeeded;
        QTest::newRow("short with a note")
            << "maria" << false << 25.0 << "gave change twice" << shifts::CloseOutcome::Closed;
        // john has no right to close another cashier's shift.
        QTest::newRow("another cashier")
            << "john" << false << 30.0 << "" << shifts::CloseOutcome::NotAllowed;
        // ann has been given CloseOtherShifts above.
        QTest::newRow("another cashier allowed to close others")
            << "ann" << false << 30.0 << "" << shifts::CloseOutcome::Closed;
        QTest::newRow("the administrator")
            << "admin" << true << 30.0 << "" << shifts::CloseOutcome::Closed;
    }
    void closeRefusals() {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        QFETCH(double, counted);
        QFETCH(QString, note);
        QFETCH(shifts::CloseOutcome, outcome);
        Database& db = this->db();
        QCOMPARE(users::addCashier(db, QStringLiteral("john"), QStringLiteral("hash")),
                 users::WriteResult::Done);
        QCOMPARE(users::addCashier(db, QStringLiteral("ann"), QStringLiteral("hash")),
                 users::WriteResult::Done);
        QCOMPARE(userrights::set(db, QStringLiteral("ann"), UserRight::CloseOtherShifts, true),
                 userrights::SetResult::Done);
        const Session maria = openShift(db, QStringLiteral("maria"), false, 20);
        startUsage(db, 1, QStringLiteral("Ann"), QStringLiteral("PC1"));
        QCOMPARE(sell(db, maria, 1, {10, 0, 10, 0, 10, 0, 10, 10, 0}), 1);
        // The closing session carries no till or shift number, only the user and the admin flag.
        const Session by{user, admin};
        QCOMPARE(shifts::close(db, maria.shiftNo, DrawerCount{{}, counted}, note, by, kEvening),
                 outcome);
        const auto stored = shifts::find(db, maria.shiftNo);
        // The shift stays open for every refused outcome.
        QCOMPARE(stored->isOpen(), outcome != shifts::CloseOutcome::Closed);
        if (outcome != shifts::CloseOutcome::Closed)
            return;
        QCOMPARE(stored->ClosedBy, user);
        // Difference is counted minus 30. For example, the "short with a note" row stores -5.
        QCOMPARE(stored->Difference, counted - 30);
        // Stored once: a second close, by anyone, changes nothing.
        const Session admin2{QStringLiteral("admin"), true};
        // Even the administrator cannot close the shift again, and the stored record does not
        // move.
        QCOMPARE(shifts::close(db, maria.shiftNo, DrawerCount{{}, 30}, QStringLiteral("again"),
                               admin2, kEvening.addSecs(60)),
                 shifts::CloseOutcome::AlreadyClosed);
        QCOMPARE(shifts::find(db, maria.shiftNo), stored);
        // No shift 99 exists.
        QCOMPARE(shifts::close(db, 99, DrawerCount{}, {}, admin2, kEvening),
                 shifts::CloseOutcome::NotFound);
    }

    // Not even a statement of its own changes a close or an entry once stored.
    void closesAndEntriesCannotBeRewritten_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("the count of a close") << "UPDATE tblShifts SET Counted = 190";
        QTest::newRow("a close undone") << "UPDATE tblShifts SET ClosedAt = NULL, ZNo = NULL";
        QTest::newRow("an entry changed") << "UPDATE tblShiftEntries SET DrawerChange = 0";
        QTest::newRow("an entry removed") << "DELETE FROM tblShiftEntries";
    }
    void closesAndEntriesCannotBeRewritten() {
        QFETCH(QString, sql);
        Database& db = this->db();
        const Session maria = openShift(db, QStringLiteral("maria"), false, 20);
        startUsage(db, 1, QStringLiteral("Ann"), QStringLiteral("PC1"));
        QCOMPARE(sell(db, maria, 1, {10, 0, 10, 0, 10, 0, 10, 10, 0}), 1);
        QCOMPARE(shifts::close(db, maria.shiftNo, DrawerCount{{}, 30}, {}, maria, kEvening),
                 shifts::CloseOutcome::Closed);
        const auto shift = shifts::find(db, maria.shiftNo);
        const auto entries = shifts::entries(db, maria.shiftNo);
        // The raw statement must be rejected with a StoreError. The two checks after it confirm
        // that nothing changed anyway.
        QVERIFY_THROWS_EXCEPTION(StoreError, db.execute(sql.toUtf8().constData()));
        QCOMPARE(shifts::find(db, maria.shiftNo), shift);
        QCOMPARE(shifts::entries(db, maria.shiftNo), entries);
    }

    // The numbers select the case in the switch of closedShiftRefusesChanges.
    void closedShiftRefusesChanges_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("sale") << 0;
        QTest::newRow("edit") << 1;
        QTest::newRow("delete") << 2;
        QTest::newRow("restore") << 3;
        QTest::newRow("cancelled usage") << 4;
    }
    // A session whose shift another cashier closed meanwhile changes nothing at all.
    void closedShiftRefusesChanges() {
        QFETCH(int, change);
        Database& db = this->db();
        startUsage(db, 1, QStringLiteral("Ann"), QStringLiteral("PC1"));
        startUsage(db, 2, QStringLiteral("Ben"), QStringLiteral("PC2"));
        // The first shift sells bill 1 and deletes it. Bill 1 stays deleted unless the restore
        // below puts it back.
        const Session before = openShift(db, QStringLiteral("admin"), true, 0);
        QCOMPARE(sell(db, before, 1, {10, 0, 10, 0, 10, 0, 10, 10, 0}), 1);
        QCOMPARE(billchanges::remove(db, 1, before, kNoon), billchanges::Outcome::Done);
        QCOMPARE(
            shifts::close(db, before.shiftNo, DrawerCount{}, QStringLiteral("n"), before, kNoon),
            shifts::CloseOutcome::Closed);
        // `stale` keeps the number of a shift that is closed straight away using the `before`
        // session, the way another cashier might close it.
        const Session stale = openShift(db, QStringLiteral("admin"), true, 0);
        QCOMPARE(shifts::close(db, stale.shiftNo, DrawerCount{}, {}, before, kNoon),
                 shifts::CloseOutcome::Closed);
        const auto entries = shifts::entries(db, stale.shiftNo);
        // Row counts of every table a change could write, joined into one string for comparison.
        const auto counts = [&db] {
            QStringList n;
            for (const char* table : {"tblBills", "tblBillsDeleted", "tblNow", "tblBillAudit",
                                      "tblShiftEntries", "tblStatus"}) {
                Statement count(db, (QByteArray("SELECT COUNT(*) FROM ") + table).constData());
                count.next();
                n << QString::number(count.integer(0));
            }
            return n.join(u',');
        };
        // The edit and the delete need the bill listed: a tool puts it back first.
        if (change == 1 || change == 2)
            QCOMPARE(billchanges::restore(db, 1, Session{QStringLiteral("admin"), true}, kNoon),
                     billchanges::Outcome::Done);
        const QString was = counts();
        // Snapshot of bill 1, compared after the attempt whether or not it is present.
        const auto bill = bills::find(db, 1);
        // Every case must throw with kShiftClosedMessage. Returning normally reaches QFAIL.
        try {
            switch (change) {
            case 0:
                sell(db, stale, 2, {10, 0, 10, 0, 10, 0, 10, 10, 0});
                break;
            case 1: {
                BillRecord edited = *bill;
                edited.Cash = 5;
                billchanges::edit(db, edited, stale, kNoon);
                break;
            }
            case 2:
                billchanges::remove(db, 1, stale, kNoon);
                break;
            case 3:
                billchanges::restore(db, 1, stale, kNoon);
                break;
            case 4:
                cancelUsage(db, stale, 2);
                break;
            }
            QFAIL("the change was not refused");
        } catch (const StoreError& error) {
            QCOMPARE(QString::fromStdString(error.what()), shifts::kShiftClosedMessage);
        }
        // Besides the exception, no entry, row or cash amount may have changed.
        QCOMPARE(shifts::entries(db, stale.shiftNo), entries);
        QCOMPARE(counts(), was);
        QCOMPARE(bills::find(db, 1).has_value(), bill.has_value());
        if (bill)
            QCOMPARE(bills::find(db, 1)->Cash, bill->Cash);
    }

    // Two tills opening and closing shifts at the same moments, each on its own connection: every
    // shift and every Z gets a number of its own, and the Z numbers run 1..n without a gap.
    void tillsClosingAtOnceGetDistinctZNumbers() {
        constexpr int kRounds = 15;
        // One vector and one message per thread, so the threads share no writable data.
        std::vector<qint64> zNumbers[2];
        QString failures[2];
        const auto till = [&](int which) {
            try {
                // Each thread opens its own connection to the same shop.
                auto db = shop().open();
                const QString name = QStringLiteral("T%1").arg(which);
                for (int round = 0; round < kRounds; ++round) {
                    ShiftRecord shift, closed;
                    // The till name doubles as the cashier name. The open's outcome is not
                    // checked, because a failed close is recorded below.
                    shifts::open(*db, name, name, 0, kMorning, shift);
                    const Session session{name, false, name, shift.ShiftNo};
                    if (shifts::close(*db, shift.ShiftNo, DrawerCount{}, {}, session, kEvening,
                                      &closed) != shifts::CloseOutcome::Closed)
                        failures[which] += QStringLiteral("not closed; ");
                    // Records closed.ZNo even on a failed close, so the failure text is what
                    // reports it.
                    zNumbers[which].push_back(closed.ZNo);
                }
            } catch (const StoreError& error) {
                failures[which] += QString::fromStdString(error.what());
            }
        };
        // Called once on this thread before the threads start.
        db();
        std::thread first(till, 0);
        std::thread second(till, 1);
        first.join();
        second.join();
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        // Both threads' Z numbers together, sorted, must be exactly 1..30, with no gap and no
        // duplicate.
        std::vector<qint64> all = zNumbers[0];
        all.insert(all.end(), zNumbers[1].begin(), zNumbers[1].end());
        std::sort(all.begin(), all.end());
        std::vector<qint64> expected(2 * kRounds);
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(all, expected);
        // A page size of 100 is enough to list all 30 closes.
        QCOMPARE(shifts::closedPage(db(), 0, 100).size(), size_t(2 * kRounds));
    }

    // Tools and imports act outside any shift: their changes are stored without an entry.
    void shiftZeroRecordsNothing() {
        Database& db = this->db();
        startUsage(db, 1, QStringLiteral("Ann"), QStringLiteral("PC1"));
        // No shift number, so the session acts as shift 0.
        const Session tool{QStringLiteral("admin"), true};
        QCOMPARE(sell(db, tool, 1, {10, 0, 10, 0, 10, 0, 10, 10, 0}), 1);
        QCOMPARE(billchanges::remove(db, 1, tool, kNoon), billchanges::Outcome::Done);
        Statement count(db, "SELECT COUNT(*) FROM tblShiftEntries");
        count.next();
        QCOMPARE(count.integer(0), 0);
        // The deleted bill keeps shift 0, not -1, so it was stored and tagged with no shift.
        QCOMPARE(shiftOfBill(db, "tblBillsDeleted", 1), 0);
    }
};

QTEST_GUILESS_MAIN(ShiftsTest)
#include "tst_shifts.moc"

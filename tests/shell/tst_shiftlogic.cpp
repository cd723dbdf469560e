/*
 * Tests drawer counting, parsing of the opening float, what a till shows at login, and the paged
 * list of closed shifts, all on a ShopTest database. The opened and closeWith helpers call
 * shifts::open and shifts::close directly so each test can place shifts at chosen times, and both
 * stop the whole run with qFatal if the fixture cannot be built. Login and paging tests depend on
 * closeWith having closed a shift before the next one opens on the same till.
 */
#include "shell/ClosedShiftsModel.h"
#include "shell/DrawerCounting.h"
#include "shell/ShiftLogin.h"
#include "store/Session.h"
#include "store/Shifts.h"
#include "tests/support/ShopTest.h"

#include <QTest>

namespace {
// Opening times are offsets from this fixed moment.
const QDateTime kMorning(QDate(2026, 3, 14), QTime(9, 0));

// qFatal ends the whole run, because every later step assumes the shift was opened.
ShiftRecord opened(Database& db, const QString& till, const QString& cashier, double openingFloat,
                   const QDateTime& at = kMorning) {
    ShiftRecord shift;
    const shifts::OpenOutcome outcome = shifts::open(db, till, cashier, openingFloat, at, shift);
    if (outcome != shifts::OpenOutcome::Opened)
        qFatal("the fixture's till already had an open shift");
    return shift;
}

void closeWith(Database& db, const ShiftRecord& shift, double counted, const QDateTime& at) {
    DrawerCount count;
    count.total = counted;
    // The expected cash is the shift's figures applied to its opening float; a note is given only
    // when the count differs from it, so an even close goes through without one.
    const double expected = shifts::figures(db, shift.ShiftNo).expectedCash(shift.OpeningFloat);
    const QString note = counted == expected ? QString() : QStringLiteral("counted again");
    const shifts::CloseOutcome outcome = shifts::close(
        db, shift.ShiftNo, count, note, Session{shift.Cashier, false, shift.Till}, at);
    if (outcome != shifts::CloseOutcome::Closed)
        qFatal("the fixture's shift did not close");
}
} // namespace

class ShiftLogicTest : public ShopTest {
    Q_OBJECT

private slots:
    // With no denominations the drawer is counted as one total typed in the first string;
    // otherwise each string is the count for the denomination in the same row. Rows that are not
    // valid check only that the count is refused.
    void countingTotalsTheDrawer_data() {
        QTest::addColumn<QList<double>>("denominations");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("difference");
        const QList<double> notes = {1000, 100, 5, 0.5};
        QTest::newRow("one total, even")
            << QList<double>() << QStringList{"1500"} << 1500.0 << true << 1500.0 << 0.0;
        QTest::newRow("one total, 5 short")
            << QList<double>() << QStringList{"1495"} << 1500.0 << true << 1495.0 << -5.0;
        QTest::newRow("one total, comma-free decimals")
            << QList<double>() << QStringList{"1500.5"} << 1500.0 << true << 1500.5 << 0.5;
        QTest::newRow("one total, not an amount")
            << QList<double>() << QStringList{"12abc"} << 0.0 << false << 0.0 << 0.0;
        QTest::newRow("one total, negative")
            << QList<double>() << QStringList{"-3"} << 0.0 << false << 0.0 << 0.0;
        // 1×1000 + 4×100 + 3×5 + 1×0.5 = 1415.5, which is 15.5 over the expected 1400.
        QTest::newRow("by notes, over")
            << notes << QStringList{"1", "4", "3", "1"} << 1400.0 << true << 1415.5 << 15.5;
        // Blank and space-only counts are taken as none: 1×1000 + 2×0.5 = 1001.
        QTest::newRow("by notes, blanks are none")
            << notes << QStringList{"1", "", " ", "2"} << 1001.0 << true << 1001.0 << 0.0;
        // noteNeeded is compared with the data's exact 0.0, so 0.1 + 0.2 must give a difference
        // that the counting itself treats as zero.
        QTest::newRow("by notes, tenths add up without noise")
            << QList<double>{0.1, 0.2} << QStringList{"1", "1"} << 0.3 << true << 0.3 << 0.0;
        // Counts of notes must be whole numbers, so 1.5 refuses the whole count.
        QTest::newRow("by notes, half a coin")
            << notes << QStringList{"1", "1.5", "", ""} << 0.0 << false << 0.0 << 0.0;
        QTest::newRow("by notes, negative")
            << notes << QStringList{"", "-1", "", ""} << 0.0 << false << 0.0 << 0.0;
    }
    void countingTotalsTheDrawer() {
        QFETCH(QList<double>, denominations);
        QFETCH(QStringList, typed);
        QFETCH(double, expected);
        QFETCH(bool, valid);
        QFETCH(double, counted);
        QFETCH(double, difference);
        // The QList of denominations is copied into the std container that DrawerCounting takes.
        DrawerCounting counting({denominations.begin(), denominations.end()}, expected);
        if (denominations.isEmpty())
            counting.setTotalText(typed.first());
        for (int row = 0; row < denominations.size(); ++row)
            counting.setCountText(std::size_t(row), typed.at(row));
        QCOMPARE(counting.count().has_value(), valid);
        // A count that cannot be read is refused even when a note is given.
        QCOMPARE(counting.refusal(QStringLiteral("a note")).isEmpty(), valid);
        if (!valid)
            return;
        QCOMPARE(*counting.counted(), counted);
        QCOMPARE(*counting.difference(), difference);
        QCOMPARE(counting.noteNeeded(), difference != 0);
        // When there is a difference, a blank note and a note of spaces alone are both refused.
        QCOMPARE(counting.refusal(QString()).isEmpty(), difference == 0);
        QCOMPARE(counting.refusal(QStringLiteral("  ")).isEmpty(), difference == 0);
        // Every denomination has a per-denomination entry, including those left blank.
        QCOMPARE(counting.count()->byDenomination.size(), std::size_t(denominations.size()));
    }

    // A drawer counted as one total must be typed, even as 0: a blank field is a count forgotten.
    void oneTotalMustBeTyped() {
        // In one-total mode nothing typed is refused, 0 is accepted, and clearing the field is
        // refused again.
        DrawerCounting counting({}, 0);
        QVERIFY(!counting.refusal(QString()).isEmpty());
        counting.setTotalText(QStringLiteral("0"));
        QVERIFY(counting.refusal(QString()).isEmpty());
        counting.setTotalText(QString());
        QVERIFY(!counting.refusal(QString()).isEmpty());
    }

    // A negative difference shows its absolute value followed by short, a positive one is followed
    // by over, and zero is shown bare; the unit is placed before the amount and left out when
    // empty.
    void differenceSaysShortOrOver_data() {
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << -5.0 << "Rs"
                               << "Rs 5 short";
        QTest::newRow("over") << 2.5 << "Rs"
                              << "Rs 2.5 over";
        QTest::newRow("even") << 0.0 << "Rs"
                              << "Rs 0";
        QTest::newRow("no unit") << -0.75 << ""
                                 << "0.75 short";
    }
    void differenceSaysShortOrOver() {
        QFETCH(double, difference);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(DrawerCounting::differenceText(difference, unit), text);
    }

    // readFloat trims surrounding blanks and refuses a blank field, a negative amount, trailing
    // text and nan.
    void openingFloatIsAnAmountNotBelowZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "1500" << true << 1500.0;
        QTest::newRow("decimals, blanks around") << " 12.5 " << true << 12.5;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("blank") << "" << false << 0.0;
        QTest::newRow("negative") << "-10" << false << 0.0;
        QTest::newRow("trailing text") << "100 cash" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
    }
    void openingFloatIsAnAmountNotBelowZero() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> read = shiftlogin::readFloat(typed);
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, value);
    }

    void loginFindsWhatTheTillHolds() {
        ShiftAtLogin found = shiftlogin::find(db(), "Front", "Kim");
        // An empty till asks for a float, with nothing carried over and no open shift.
        QCOMPARE(found.kind, ShiftAtLogin::Kind::NeedsFloat);
        QVERIFY(!found.carriedFloat);
        QVERIFY(!found.open);

        const ShiftRecord kims = opened(db(), "Front", "Kim", 200);
        // The name as typed at login, in any case, finds the cashier's own shift.
        found = shiftlogin::find(db(), "Front", "kIM");
        QCOMPARE(found.kind, ShiftAtLogin::Kind::Resume);
        QCOMPARE(found.open->ShiftNo, kims.ShiftNo);
        QCOMPARE(shiftlogin::inShift(Session{"kIM", false, "Front"}, *found.open),
                 (Session{"kIM", false, "Front", kims.ShiftNo}));

        found = shiftlogin::find(db(), "Front", "Lee");
        // On a till where another cashier's shift is open, the login is refused with a text that
        // begins with that cashier's name and includes when the shift was opened.
        QCOMPARE(found.kind, ShiftAtLogin::Kind::OtherCashier);
        QCOMPARE(found.open->Cashier, QStringLiteral("Kim"));
        QVERIFY(shiftlogin::refusalText(*found.open).contains(kims.OpenedAt));
        QVERIFY(shiftlogin::refusalText(*found.open).startsWith(QStringLiteral("Kim's shift")));

        // Another till is a drawer of its own.
        QCOMPARE(shiftlogin::find(db(), "Back", "Lee").kind, ShiftAtLogin::Kind::NeedsFloat);

        // Closing Kim's shift with 215.5 counted makes that count the float offered to the next
        // login on Front only.
        closeWith(db(), kims, 215.5, kMorning.addSecs(3600));
        found = shiftlogin::find(db(), "Front", "Lee");
        QCOMPARE(found.kind, ShiftAtLogin::Kind::NeedsFloat);
        QCOMPARE(found.carriedFloat, std::optional<double>(215.5));
        QVERIFY(!shiftlogin::find(db(), "Back", "Lee").carriedFloat);
    }

    // Pages follow each other by Z number, newest first, until the oldest.
    void closedShiftsArriveAPageAtATime() {
        // Five shifts on Front, each opened two hours after the previous one and closed an hour
        // after opening, so only one is open at a time; cashier i opens with a float of i*10 and
        // counts i*10.
        for (int i = 0; i < 5; ++i) {
            const QDateTime at = kMorning.addSecs(i * 7200);
            closeWith(db(), opened(db(), "Front", QStringLiteral("Cashier%1").arg(i), i * 10),
                      i * 10, at.addSecs(3600));
        }
        // The model is given a page size of 2: reload brings the first page, and each fetchMore
        // adds the next page until no older shift is left.
        ClosedShiftsModel model(db(), 2);
        model.reload();
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.canFetchMore());
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            // Newest first: row 0 holds Z number 5 and Cashier4, and row 4 holds Z number 1 and
            // Cashier0.
            QCOMPARE(model.shiftAt(row)->ZNo, qint64(5 - row));
            QCOMPARE(model.index(row, ClosedShiftsModel::Cashier).data().toString(),
                     QStringLiteral("Cashier%1").arg(4 - row));
        }
        // The newest shift, Cashier4's, shows its count of 4*10 as 40.
        QCOMPARE(model.index(0, ClosedShiftsModel::Counted).data().toString(),
                 QStringLiteral("40"));
        QCOMPARE(model.headerData(ClosedShiftsModel::ZNo, Qt::Horizontal).toString(),
                 QStringLiteral("Z No"));
        // A row past the last one gives no shift.
        QVERIFY(!model.shiftAt(5));
    }
};

QTEST_GUILESS_MAIN(ShiftLogicTest)
#include "tst_shiftlogic.moc"

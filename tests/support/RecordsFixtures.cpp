/*
 * Builds filled-in sample bills, stores them through billbatch::insert, and turns stored records
 * and models into texts for tests to compare. addSampleBills and addSearchBills both start from
 * sampleBill and adjust it inside a per-index callback. fieldsOf and dayTotalsOf format amounts
 * with money::formatAmount, so comparisons use the same amount text for every field.
 */
#include "tests/support/RecordsFixtures.h"

#include "billing/Amounts.h"
#include "billing/TimeText.h"
#include "store/BillBatch.h"
#include "store/DayTotals.h"
#include "store/Users.h"

#include <QAbstractItemModel>

BillRecord sampleBill(qint64 billNo, const QDate& billDate) {
    BillRecord r;
    r.BillNo = billNo;
    r.Cashier = QStringLiteral("admin");
    r.CustomerName = QStringLiteral("CASH");
    r.BillDate = timetext::shortDateText(billDate);
    r.BillTime = QStringLiteral("10:30:00 AM");
    r.ComputerNo = QStringLiteral("PC01");
    r.Package = QStringLiteral("Standard");
    r.ChargeH = 60;
    r.StartTime = QStringLiteral("9:00:00 AM");
    r.EndTime = QStringLiteral("10:30:00 AM");
    r.UsageTime = QStringLiteral("01:30");
    // 90 minutes at 60 an hour is 90; the 10 % package discount is 9, leaving 81; the 5 % discount
    // is 4.05, leaving 76.95; 100 cash gives 23.05 back.
    r.Charge = 90;
    r.PackageDiscount = 9;
    r.PackageCharge = 81;
    r.OtherPurchases = 0;
    r.Total = 81;
    r.Discount = 4.05;
    r.SubTotal = 76.95;
    r.Cash = 100;
    r.Balance = 23.05;
    r.Reference = QStringLiteral("(None)");
    return r;
}

Session cashierSession(Database& db) {
    const QString name = QStringLiteral("maria");
    // The account is inserted only when it is absent, so repeated calls on one database add it
    // once.
    if (!users::find(db, name))
        users::insert(db, {name, QStringLiteral("x"), QString(), QStringLiteral("0")});
    return {name, false};
}

void addSampleBills(Database& db, qint64 count) {
    // The callback index starts at 0, so the bills are numbered 1..count, with the default date.
    billbatch::insert(db, count, [](qint64 i, BillRecord& r) { r = sampleBill(i + 1); });
}

void addSearchBills(Database& db) {
    // Index i stores bill order[i], so the rows go in as 4, 1, 6, 3, 5, 2; bills 1 and 6 fall to
    // the default case and stay as sampleBill makes them.
    const qint64 order[] = {4, 1, 6, 3, 5, 2};
    billbatch::insert(db, 6, [&](qint64 i, BillRecord& r) {
        r = sampleBill(order[i]);
        switch (order[i]) {
        case 2:
            r.Cashier = QStringLiteral("O'Brien");
            break;
        case 3:
            r.CustomerName = QStringLiteral("O'Neil");
            break;
        case 4:
            r.BillDate = timetext::shortDateText(QDate(2024, 3, 2));
            r.ComputerNo = QStringLiteral("PC'7");
            break;
        case 5:
            r.Package = QStringLiteral("Night 'n' Day");
            r.CustomerName = QStringLiteral("O'Neil");
            break;
        default:
            break;
        }
    });
}

QStringList fieldsOf(const BillRecord& r) {
    const auto amount = [](double value) { return money::formatAmount(value); };
    // The fields are listed in BillRecord's field order. Amounts are compared as formatted text
    // rather than as raw doubles.
    return {QString::number(r.BillNo),
            r.Cashier,
            r.CustomerName,
            r.BillDate,
            r.BillTime,
            r.ComputerNo,
            r.Package,
            amount(r.ChargeH),
            r.StartTime,
            r.EndTime,
            r.UsageTime,
            amount(r.Charge),
            amount(r.PackageDiscount),
            amount(r.PackageCharge),
            amount(r.OtherPurchases),
            amount(r.Total),
            amount(r.Discount),
            amount(r.SubTotal),
            amount(r.Cash),
            amount(r.Balance),
            r.Reference};
}

QStringList dayTotalsOf(Database& db, const QDate& day) {
    const auto t = daytotals::find(db, timetext::shortDateText(day));
    // No totals record gives an empty list, which a comparison tells apart from totals of zero.
    if (!t)
        return {};
    return {t->StatusDate,
            QString::number(t->Customers),
            money::formatAmount(t->PackageNetCharge),
            money::formatAmount(t->PackageDiscount),
            money::formatAmount(t->PackageTotal),
            money::formatAmount(t->OtherPurchases),
            money::formatAmount(t->NetTotal),
            money::formatAmount(t->Discount),
            money::formatAmount(t->SubTotal)};
}

QStringList columnTexts(QAbstractItemModel* model, int column) {
    // A lazy model reports only the rows it has fetched, so without this loop rowCount would count
    // only the first batch.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

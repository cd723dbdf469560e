#include "store/RangeTotals.h"

#include "store/Statement.h"

#include "billing/TimeText.h"

namespace {

QString dayText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

const char* column(rangetotals::Field field) {
    switch (field) {
    case rangetotals::Field::Cashier:
        return "Cashier";
    case rangetotals::Field::ComputerNo:
        return "ComputerNo";
    case rangetotals::Field::Package:
        return "Package";
    }
    return "Cashier";
}

} // namespace

namespace rangetotals {

DayTotalsRecord sum(Database& db, const QDate& from, const QDate& to) {
    Statement query(db,
                    "SELECT '', COALESCE(SUM(Customers), 0), COALESCE(SUM(PackageNetCharge), 0),"
                    " COALESCE(SUM(PackageDiscount), 0), COALESCE(SUM(PackageTotal), 0),"
                    " COALESCE(SUM(OtherPurchases), 0), COALESCE(SUM(NetTotal), 0),"
                    " COALESCE(SUM(Discount), 0), COALESCE(SUM(SubTotal), 0)"
                    " FROM tblStatus WHERE StatusDay >= ? AND StatusDay <= ?");
    query.bind(1, dayText(from)).bind(2, dayText(to));
    return query.next() ? daytotals::read(query) : DayTotalsRecord{};
}

QList<DayTotalsRecord> byDay(Database& db, const QDate& from, const QDate& to) {
    Statement query(db, "SELECT StatusDay, Customers, PackageNetCharge, PackageDiscount,"
                        " PackageTotal, OtherPurchases, NetTotal, Discount, SubTotal"
                        " FROM tblStatus WHERE StatusDay >= ? AND StatusDay <= ?"
                        " ORDER BY StatusDay");
    query.bind(1, dayText(from)).bind(2, dayText(to));
    QList<DayTotalsRecord> days;
    while (query.next())
        days.append(daytotals::read(query));
    return days;
}

QList<Share> byField(Database& db, Field field, const QDate& from, const QDate& to) {
    const QByteArray name = column(field);
    const QByteArray sql = "SELECT MIN(" + name + "), COUNT(*), COALESCE(SUM(SubTotal), 0)" +
                           " FROM tblBills WHERE BillDay >= ? AND BillDay <= ? GROUP BY " + name +
                           " ORDER BY 3 DESC, 1";
    Statement query(db, sql.constData());
    query.bind(1, dayText(from)).bind(2, dayText(to));
    QList<Share> shares;
    while (query.next())
        shares.append({query.text(0), query.integer(1), query.real(2)});
    return shares;
}

HourShares byHour(Database& db, const QDate& from, const QDate& to) {
    // Times are texts in the system's form, so they are read here, once per distinct text.
    Statement query(db, "SELECT BillTime, COUNT(*), COALESCE(SUM(SubTotal), 0) FROM tblBills"
                        " WHERE BillDay >= ? AND BillDay <= ? GROUP BY BillTime");
    query.bind(1, dayText(from)).bind(2, dayText(to));
    HourShares hours;
    while (query.next()) {
        const std::optional<QTime> time = timetext::parseTimeOfDay(query.text(0));
        if (!time) {
            hours.unread += query.integer(1);
            continue;
        }
        hours.bills[time->hour()] += query.integer(1);
        hours.subTotal[time->hour()] += query.real(2);
    }
    return hours;
}

} // namespace rangetotals

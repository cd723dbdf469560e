#include "store/RangeTotals.h"

#include "store/Database.h"
#include "store/Statement.h"

#include "billing/TimeText.h"

#include <QHash>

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
    // Grouped by day first: on an index of (BillDay, field, SubTotal) each day's bills come in
    // the field's order, so the large group runs without sorting and the second only sees a few
    // rows per day. The inner value is the column itself, which keeps its collation for the
    // outer grouping (an aggregate of it would not).
    const QByteArray name = column(field);
    const QByteArray sql = "SELECT MIN(Value), SUM(Bills), COALESCE(SUM(Amount), 0) FROM"
                           " (SELECT " +
                           name + " AS Value, COUNT(*) AS Bills, SUM(SubTotal) AS Amount" +
                           " FROM tblBills WHERE BillDay >= ? AND BillDay <= ?" +
                           " GROUP BY BillDay, " + name + ") AS Days GROUP BY Value" +
                           " ORDER BY 3 DESC, 1";
    Statement query(db, sql.constData());
    query.bind(1, dayText(from)).bind(2, dayText(to));
    QList<Share> shares;
    while (query.next())
        shares.append({query.text(0), query.integer(1), query.real(2)});
    return shares;
}

HourShares byHour(Database& db, const QDate& from, const QDate& to) {
    // Times are texts in the system's form, so they are read here, each distinct text once. The
    // times of bills are nearly all distinct: SQLite would sort them all to group them, so the
    // file sends its bills one by one; a server groups by hashing and sends fewer rows.
    const bool grouped = db.engine() == Database::Engine::Server;
    Statement query(db, grouped ? "SELECT BillTime, COUNT(*), COALESCE(SUM(SubTotal), 0)"
                                  " FROM tblBills WHERE BillDay >= ? AND BillDay <= ?"
                                  " GROUP BY BillTime"
                                : "SELECT BillTime, 1, SubTotal FROM tblBills"
                                  " WHERE BillDay >= ? AND BillDay <= ?");
    query.bind(1, dayText(from)).bind(2, dayText(to));
    constexpr int kUnread = -1;
    const timetext::TimeOfDayReader reader;
    QHash<QString, int> hourOf;
    HourShares hours;
    while (query.next()) {
        const QString text = query.text(0);
        auto known = hourOf.constFind(text);
        if (known == hourOf.cend()) {
            const std::optional<QTime> time = reader.read(text);
            known = hourOf.insert(text, time ? time->hour() : kUnread);
        }
        if (*known == kUnread) {
            hours.unread += query.integer(1);
            continue;
        }
        hours.bills[*known] += query.integer(1);
        hours.subTotal[*known] += query.real(2);
    }
    return hours;
}

} // namespace rangetotals

/*
 * Reads the bills of a day range from tblBills by their BillDay text, both as a count and in
 * keyset pages ordered by day, then bill number. Each page resumes after the previous page's last
 * bill, taken with after(). Days are bound as ISO text, so the range compares on yyyy-MM-dd
 * strings.
 */
#include "store/RangeBills.h"

#include "store/Statement.h"

#include <limits>

namespace rangebills {

qint64 count(Database& db, const QDate& from, const QDate& to) {
    Statement query(db, "SELECT COUNT(*) FROM tblBills WHERE BillDay >= ? AND BillDay <= ?");
    query.bind(1, from.toString(Qt::ISODate)).bind(2, to.toString(Qt::ISODate));
    // COUNT always returns one row; the 0 covers a query that yields none.
    return query.next() ? query.integer(0) : 0;
}

std::vector<RangeBill> page(Database& db, const QDate& from, const QDate& to, const Position& after,
                            int limit) {
    // The lower bound starts the index walk at the last page's day; its earlier bills are passed
    // over by number.
    const QByteArray sql = QByteArray("SELECT BillDay, ") + bills::kColumns +
                           " FROM tblBills WHERE BillDay >= ? AND BillDay <= ?"
                           " AND (BillDay > ? OR BillNo > ?) ORDER BY BillDay, BillNo LIMIT ?";
    Statement query(db, sql.constData());
    // Example: after day D and bill 120, a page takes D's bills numbered above 120 and every bill
    // of later days; unstarted, the minimum number lets every bill of `from` through.
    const QString day = after.started ? after.day : from.toString(Qt::ISODate);
    query.bind(1, day)
        .bind(2, to.toString(Qt::ISODate))
        .bind(3, day)
        .bind(4, after.started ? after.billNo : std::numeric_limits<qint64>::min())
        .bind(5, qint64(limit));
    std::vector<RangeBill> found;
    found.reserve(limit);
    while (query.next())
        found.push_back({query.text(0), bills::read(query, 1)});
    return found;
}

// The page's last bill is its largest by day, then number, matching the ORDER BY.
Position after(const std::vector<RangeBill>& lastPage) {
    return {lastPage.back().day, lastPage.back().bill.BillNo, true};
}

} // namespace rangebills

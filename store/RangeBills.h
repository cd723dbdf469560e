#pragma once

#include "store/Bills.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

// The bills of a range of days, read page by page on the indexed day (BillDay), so that a year
// of bills is walked without holding it: oldest day first, within a day by bill number. Bills
// whose date text is no date of the system's form are in no range.
namespace rangebills {

struct RangeBill {
    // The day the bill's date text stands for, as yyyy-MM-dd.
    QString day;
    BillRecord bill;
};

// Where a walk stands: the last bill of the page before. A default one starts at the beginning.
struct Position {
    QString day;
    qint64 billNo = 0;
    bool started = false;
};

qint64 count(Database& db, const QDate& from, const QDate& to);

// Up to `limit` bills of the range that come after `after`.
std::vector<RangeBill> page(Database& db, const QDate& from, const QDate& to, const Position& after,
                            int limit);

// The position after the last bill of a page, which must not be empty.
Position after(const std::vector<RangeBill>& lastPage);

} // namespace rangebills

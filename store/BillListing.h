#pragma once

#include <QString>
#include <QStringList>
#include <limits>
#include <optional>
#include <vector>

class Database;

// Which bills the transaction log lists: all of them, or those whose one field equals a value.
enum class BillSearch { All, BillNo, Cashier, Customer, Date, Computer, Package };

struct BillListing {
    BillSearch search = BillSearch::All;
    QString value;
    // Deleted bills too, in their places among the others (the administrator's view).
    bool withDeleted = false;

    bool operator==(const BillListing&) const = default;
};

// Listings are read in pages keyed on BillNo, so that a million bills cost no more to open than a
// thousand: every listing runs on an index and comes in BillNo order.
namespace billlisting {

struct BillRow {
    qint64 billNo = 0;
    bool deleted = false;
    // The 21 fields in the log's column order, each as stored, numbers in their shortest form.
    QStringList cells;
};

// How many bills a listing holds, and the highest bill number among them. Pages read later are
// bounded by that number, so bills stored after the count never shift the rows.
struct Extent {
    qint64 count = 0;
    qint64 lastKey = 0;
};
Extent extent(Database& db, const BillListing& listing);

// A run of the listing's bill numbers between `from` and `to` (both included): `skip` numbers
// are passed over, then up to `limit` taken, counting upward from `from` or downward from `to`.
// The numbers come back in ascending order either way.
struct KeyRun {
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 to = std::numeric_limits<qint64>::max();
    bool downward = false;
    qint64 skip = 0;
    qint64 limit = 0;
};
std::vector<qint64> keys(Database& db, const BillListing& listing, const KeyRun& run);

// The listing's rows whose bill numbers lie between `first` and `last`, both included.
std::vector<BillRow> rows(Database& db, const BillListing& listing, qint64 first, qint64 last);

// The query plan of every statement the listing runs, one line per step.
QStringList queryPlan(Database& db, const BillListing& listing);

} // namespace billlisting

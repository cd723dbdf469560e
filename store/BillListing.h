#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Database;

// Which bills the transaction log lists: all of them, or those whose one field equals a value.
enum class BillSearch { All, BillNo, Cashier, Customer, Date, Computer, Package };

struct BillListing {
    BillSearch search = BillSearch::All;
    QString value;

    bool operator==(const BillListing&) const = default;
};

// Listings are read in pages keyed on BillNo, so that a million bills cost no more to open than a
// thousand: every listing runs on an index and comes in BillNo order.
namespace billlisting {

struct BillRow {
    qint64 billNo = 0;
    // The 21 fields in the log's column order, each as stored, numbers in their shortest form.
    QStringList cells;
};

// Up to `limit` bill numbers of the listing greater than `after` (nullopt: from the first).
std::vector<qint64> keys(Database& db, const BillListing& listing, std::optional<qint64> after,
                         int limit);

// The listing's rows whose bill numbers lie between `first` and `last`, both included.
std::vector<BillRow> rows(Database& db, const BillListing& listing, qint64 first, qint64 last);

// The query plan of both statements of the listing, one line per step.
QStringList queryPlan(Database& db, const BillListing& listing);

} // namespace billlisting

#pragma once

#include "store/BillListing.h"

#include <map>
#include <vector>

class Database;

// Which bill each row of a listing shows, read a page of bill numbers at a time wherever the
// rows are wanted: from the start, from the end, or next to a page already read. Only pages far
// from any page read so far cost a walk over the bills in between.
class BillRowKeys {
public:
    static constexpr int kPageSize = 256;

    explicit BillRowKeys(Database& db) : db_(db) {}

    // Counts the listing and forgets every page; throws StoreError.
    void reset(const BillListing& listing);
    // Forgets everything; the listing is empty.
    void clear();

    const BillListing& listing() const { return listing_; }
    qint64 count() const { return extent_.count; }
    int pageCount() const;
    int pageOf(qint64 row) const { return static_cast<int>(row / kPageSize); }

    bool has(int page) const { return pages_.count(page) != 0; }
    // Whether the page is held or can be read without walking over many other bills.
    bool isNear(int page) const;
    // The bill numbers of the page's rows, reading them if needed; 0 for a row whose bill is gone
    // since the listing was counted. Throws StoreError.
    const std::vector<qint64>& page(int index);

    // Bills that may be walked over to read a page before it counts as far.
    static constexpr qint64 kNearSkip = 8 * kPageSize;

private:
    struct Plan {
        billlisting::KeyRun run;
        qint64 rows = 0;
    };
    Plan planFor(int page) const;

    Database& db_;
    BillListing listing_;
    billlisting::Extent extent_;
    std::map<int, std::vector<qint64>> pages_;
};

#include "records/BillRowKeys.h"

#include <algorithm>
#include <iterator>

void BillRowKeys::reset(const BillListing& listing) {
    clear();
    listing_ = listing;
    extent_ = billlisting::extent(db_, listing);
}

void BillRowKeys::clear() {
    listing_ = {};
    extent_ = {};
    pages_.clear();
}

int BillRowKeys::pageCount() const {
    return static_cast<int>((extent_.count + kPageSize - 1) / kPageSize);
}

// Reads upward from the nearest page held below (or the start), or downward from the nearest
// page held above (or the end, the listing's last bill), whichever passes over fewer bills.
BillRowKeys::Plan BillRowKeys::planFor(int page) const {
    const qint64 first = qint64(page) * kPageSize;
    const qint64 rows = std::min<qint64>(kPageSize, extent_.count - first);

    billlisting::KeyRun up;
    up.to = extent_.lastKey;
    up.limit = rows;
    up.skip = first;
    billlisting::KeyRun down;
    down.to = extent_.lastKey;
    down.downward = true;
    down.limit = rows;
    down.skip = extent_.count - (first + rows);

    const auto above = pages_.upper_bound(page);
    if (above != pages_.begin()) {
        const auto below = std::prev(above);
        if (!below->second.empty() && below->second.back() != 0) {
            up.from = below->second.back() + 1;
            up.skip = first - (qint64(below->first) + 1) * kPageSize;
        }
    }
    if (above != pages_.end() && !above->second.empty() && above->second.front() != 0) {
        down.to = above->second.front() - 1;
        down.skip = qint64(above->first) * kPageSize - (first + rows);
    }
    return up.skip <= down.skip ? Plan{up, rows} : Plan{down, rows};
}

bool BillRowKeys::isNear(int page) const {
    return has(page) || page < 0 || page >= pageCount() || planFor(page).run.skip <= kNearSkip;
}

const std::vector<qint64>& BillRowKeys::page(int index) {
    static const std::vector<qint64> none;
    if (index < 0 || index >= pageCount())
        return none;
    if (const auto held = pages_.find(index); held != pages_.end())
        return held->second;
    const Plan plan = planFor(index);
    std::vector<qint64> keys = billlisting::keys(db_, listing_, plan.run);
    // Fewer bills than counted: some were deleted elsewhere. Their rows stay, empty, on the side
    // the read started from, so that the rows found keep their places.
    if (static_cast<qint64>(keys.size()) < plan.rows) {
        const auto missing = static_cast<std::size_t>(plan.rows) - keys.size();
        keys.insert(plan.run.downward ? keys.begin() : keys.end(), missing, 0);
    }
    return pages_.emplace(index, std::move(keys)).first->second;
}

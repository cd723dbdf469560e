/*
 * Serves the transaction log to a table view without reading the whole book. BillRowKeys counts
 * the listing and hands out bill numbers a page at a time, and rowAt() turns a key page into cell
 * texts kept in a small most-recently-used cache. Pages near one already read are filled at once.
 * Far pages are queued and read once the view rests, then dataChanged makes the view ask again.
 * Read failures are reported through failed() and leave cells empty.
 */
#include "records/BillListModel.h"

#include "store/StoreError.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {
// Up to 8 pages of cell texts are kept and up to 4 far pages wait to be read; when either is full,
// the oldest entry is dropped.
constexpr std::size_t kCachedPages = 8;
constexpr std::size_t kWantedPages = 4;
} // namespace

BillListModel::BillListModel(Database& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db), keys_(db) {
    farReads_.setSingleShot(true);
    farReads_.setInterval(kFarReadDelayMs);
    // The timer is single-shot and restarted on each far request, so it fires only once the view
    // has stopped asking for far pages for kFarReadDelayMs.
    connect(&farReads_, &QTimer::timeout, this, &BillListModel::readWantedPages);
}

const QStringList& BillListModel::headers() {
    static const QStringList names = {QStringLiteral("Bill No"),
                                      QStringLiteral("Cashier"),
                                      QStringLiteral("Customer Name"),
                                      QStringLiteral("Bill Date"),
                                      QStringLiteral("Bill Time"),
                                      QStringLiteral("Computer No"),
                                      QStringLiteral("Package"),
                                      QStringLiteral("Charge (Per Hour)"),
                                      QStringLiteral("Strat Time"),
                                      QStringLiteral("End Time"),
                                      QStringLiteral("Usage Time"),
                                      QStringLiteral("Charge"),
                                      QStringLiteral("Package Discount"),
                                      QStringLiteral("Package Charge"),
                                      QStringLiteral("Other Purchases"),
                                      QStringLiteral("Total"),
                                      QStringLiteral("Discount"),
                                      QStringLiteral("Sub Total"),
                                      QStringLiteral("Cash"),
                                      QStringLiteral("Balance"),
                                      QStringLiteral("Reference")};
    return names;
}

void BillListModel::load(const BillListing& listing) {
    beginResetModel();
    cache_.clear();
    wanted_.clear();
    farReads_.stop();
    try {
        // If counting or the first read throws, keys_ is cleared so the view shows no rows.
        // endResetModel() still runs, so the reset is always closed.
        keys_.reset(listing);
        keys_.page(0);
    } catch (const StoreError& error) {
        keys_.clear();
        emit failed(QString::fromUtf8(error.what()));
    }
    endResetModel();
}

const std::vector<qint64>* BillListModel::keyPage(int index) const {
    try {
        return &keys_.page(index);
    } catch (const StoreError& error) {
        emit const_cast<BillListModel*>(this)->failed(QString::fromUtf8(error.what()));
        return nullptr;
    }
}

std::optional<qint64> BillListModel::billNoAt(int row) const {
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const std::vector<qint64>* keys = keyPage(keys_.pageOf(row));
    if (!keys || keys->empty())
        return std::nullopt;
    const qint64 billNo = keys->at(static_cast<std::size_t>(row % kPageSize));
    // A 0 key marks a bill that was counted but was gone when its page was read, so it names no
    // bill.
    if (billNo == 0)
        return std::nullopt;
    return billNo;
}

int BillListModel::rowCount(const QModelIndex& parent) const {
    // A view holds at most an int of rows; a book that large would be a billion bills.
    return parent.isValid() ? 0 : static_cast<int>(std::min<qint64>(keys_.count(), INT_MAX));
}

int BillListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

const BillListModel::Row* BillListModel::rowAt(int row) const {
    const int index = keys_.pageOf(row);
    const auto hit = std::find_if(cache_.begin(), cache_.end(),
                                  [index](const Page& page) { return page.index == index; });
    if (hit != cache_.end()) {
        // Moving the hit to the front keeps the cache in most-recently-used order, so pop_back()
        // below drops the page unused for longest.
        if (hit != cache_.begin())
            std::rotate(cache_.begin(), hit, hit + 1);
        return &cache_.front().rows.at(row % kPageSize);
    }

    // A page that would need a long skip is queued instead of read: newest first, with no
    // duplicates. nullptr leaves its cells blank until readWantedPages() runs.
    if (!keys_.isNear(index)) {
        wanted_.erase(std::remove(wanted_.begin(), wanted_.end(), index), wanted_.end());
        wanted_.push_front(index);
        if (wanted_.size() > kWantedPages)
            wanted_.pop_back();
        farReads_.start();
        return nullptr;
    }
    const std::vector<qint64>* keys = keyPage(index);
    if (!keys)
        return nullptr;

    Page page{index, std::vector<Row>(keys->size())};
    // The first and last nonzero keys bound a single ranged read. A page holding only zeros needs
    // no read and stays empty.
    const auto firstKey = std::find_if(keys->begin(), keys->end(), [](qint64 k) { return k; });
    const auto lastKey = std::find_if(keys->rbegin(), keys->rend(), [](qint64 k) { return k; });
    if (firstKey != keys->end()) {
        try {
            const auto rows = billlisting::rows(db_, keys_.listing(), *firstKey, *lastKey);
            // Rows are matched to the listed numbers; a bill gone since it was listed shows empty.
            auto from = rows.begin();
            // Both lists rise by bill number and are walked in step. For keys 5, 0, 9 and rows 5,
            // 9, entries 0 and 2 get cells and entry 1 keeps its empty Row.
            for (std::size_t i = 0; i < keys->size() && from != rows.end(); ++i) {
                while (from != rows.end() && from->billNo < (*keys)[i])
                    ++from;
                if (from != rows.end() && from->billNo == (*keys)[i])
                    page.rows[i] = {from->cells, from->deleted};
            }
        } catch (const StoreError& error) {
            // Painting must go on; the empty page is kept so that it is not read again and again.
            emit const_cast<BillListModel*>(this)->failed(QString::fromUtf8(error.what()));
        }
    }
    cache_.push_front(std::move(page));
    if (cache_.size() > kCachedPages)
        cache_.pop_back();
    const auto& rows = cache_.front().rows;
    const auto at = static_cast<std::size_t>(row % kPageSize);
    return at < rows.size() ? &rows[at] : nullptr;
}

void BillListModel::readWantedPages() {
    // The queue is taken out first, so pages asked for again while these are read start a fresh
    // queue.
    const std::deque<int> pages = std::exchange(wanted_, {});
    for (const int index : pages) {
        // A failed read abandons the rest of the queue; keyPage() has already emitted failed().
        if (!keyPage(index))
            return;
        const int first = index * kPageSize;
        // With a page size of 100 and 250 rows, page 2 covers rows 200 to 249, because the last
        // page may be short.
        const int last = std::min(rowCount(), first + kPageSize) - 1;
        if (last >= first)
            emit dataChanged(this->index(first, 0), this->index(last, kColumnCount - 1));
    }
}

QVariant BillListModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != DeletedRole) || !index.isValid() ||
        index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    const Row* row = rowAt(index.row());
    if (role == DeletedRole)
        return row && row->deleted;
    return row ? row->cells.at(index.column()) : QString();
}

QVariant BillListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    return headers().at(section);
}

#include "records/BillListModel.h"

#include "store/StoreError.h"

#include <algorithm>

namespace {
constexpr std::size_t kCachedPages = 8;
} // namespace

BillListModel::BillListModel(Database& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db) {}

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
    listing_ = listing;
    keys_.clear();
    cache_.clear();
    atEnd_ = false;
    keys_ = nextKeys();
    endResetModel();
}

qint64 BillListModel::billNoAt(int row) const {
    return keys_.at(static_cast<std::size_t>(row));
}

std::vector<qint64> BillListModel::nextKeys() {
    std::vector<qint64> page;
    try {
        std::optional<qint64> after;
        if (!keys_.empty())
            after = keys_.back();
        page = billlisting::keys(db_, listing_, after, kPageSize);
    } catch (const StoreError& error) {
        atEnd_ = true;
        emit failed(QString::fromUtf8(error.what()));
        return {};
    }
    if (page.size() < static_cast<std::size_t>(kPageSize))
        atEnd_ = true;
    return page;
}

int BillListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

int BillListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

bool BillListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void BillListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<qint64> page = nextKeys();
    if (page.empty())
        return;
    const int first = static_cast<int>(keys_.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    keys_.insert(keys_.end(), page.begin(), page.end());
    endInsertRows();
}

const QStringList& BillListModel::cellsOf(int row) const {
    const int index = row / kPageSize;
    const auto hit = std::find_if(cache_.begin(), cache_.end(),
                                  [index](const Page& page) { return page.index == index; });
    if (hit != cache_.end()) {
        if (hit != cache_.begin())
            std::rotate(cache_.begin(), hit, hit + 1);
        return cache_.front().cells.at(row % kPageSize);
    }

    const std::size_t first = static_cast<std::size_t>(index) * kPageSize;
    const std::size_t end = std::min(first + kPageSize, keys_.size());
    Page page{index, std::vector<QStringList>(end - first, QStringList(kColumnCount))};
    try {
        const auto rows = billlisting::rows(db_, listing_, keys_[first], keys_[end - 1]);
        // Rows are matched to the listed numbers; a bill gone since it was listed shows empty.
        auto from = rows.begin();
        for (std::size_t i = first; i < end && from != rows.end(); ++i) {
            while (from != rows.end() && from->billNo < keys_[i])
                ++from;
            if (from != rows.end() && from->billNo == keys_[i])
                page.cells[i - first] = from->cells;
        }
    } catch (const StoreError& error) {
        // Painting must go on; the empty page is kept so that it is not read again and again.
        emit const_cast<BillListModel*>(this)->failed(QString::fromUtf8(error.what()));
    }
    cache_.push_front(std::move(page));
    if (cache_.size() > kCachedPages)
        cache_.pop_back();
    return cache_.front().cells.at(row % kPageSize);
}

QVariant BillListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= kColumnCount)
        return {};
    return cellsOf(index.row()).at(index.column());
}

QVariant BillListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    return headers().at(section);
}

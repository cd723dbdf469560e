/*
 * Shows closed shifts as a nine-column table, filled from shifts::closedPage one page at a time.
 * reload() empties the model and reads the first page. After that, the view calls canFetchMore and
 * fetchMore as it scrolls, and each new page is appended. A page shorter than pageSize_ sets
 * atEnd_, which stops further fetches. Both reload and fetchMore depend on rows_ being non-empty,
 * because the last row's ZNo is where the next read continues.
 */
#include "shell/ClosedShiftsModel.h"

#include "billing/Amounts.h"
#include "store/StoreError.h"

ClosedShiftsModel::ClosedShiftsModel(Database& db, int pageSize, QObject* parent)
    : QAbstractTableModel(parent), db_(db), pageSize_(pageSize) {}

void ClosedShiftsModel::reload() {
    // The model is cleared before the read. If the read throws, the view is left with no rows and
    // atEnd_ stays true.
    beginResetModel();
    rows_.clear();
    atEnd_ = true;
    try {
        rows_ = shifts::closedPage(db_, 0, pageSize_);
        // Example: with 200 per page, 200 rows leave more to fetch, while 57 rows mean the end has
        // been reached.
        atEnd_ = rows_.size() < std::size_t(pageSize_);
    } catch (...) {
        // The reset is closed before rethrowing, so the begin/end pair Qt requires is kept even
        // when the read fails.
        endResetModel();
        throw;
    }
    endResetModel();
}

const ShiftRecord* ClosedShiftsModel::shiftAt(int row) const {
    return row >= 0 && std::size_t(row) < rows_.size() ? &rows_[std::size_t(row)] : nullptr;
}

int ClosedShiftsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ClosedShiftsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ClosedShiftsModel::data(const QModelIndex& index, int role) const {
    const ShiftRecord* shift = shiftAt(index.row());
    if (!shift)
        return {};
    // Expected, Counted and Difference are the last three columns, so any column from Expected
    // onward holds money and is right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= Expected)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case ZNo:
        return QString::number(shift->ZNo);
    case Shift:
        return QString::number(shift->ShiftNo);
    case Till:
        return shift->Till;
    case Cashier:
        return shift->Cashier;
    case Opened:
        return shift->OpenedAt;
    case Closed:
        return shift->ClosedAt;
    case Expected:
        return money::formatAmount(shift->Expected);
    case Counted:
        return money::formatAmount(shift->Counted);
    case Difference:
        return money::formatAmount(shift->Difference);
    }
    return {};
}

QVariant ClosedShiftsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[kColumns] = {"Z No",     "Shift",   "Till",
                                                 "Cashier",  "Opened",  "Closed",
                                                 "Expected", "Counted", "Difference"};
    return section >= 0 && section < kColumns ? QString::fromLatin1(titles[section]) : QVariant();
}

bool ClosedShiftsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void ClosedShiftsModel::fetchMore(const QModelIndex& parent) {
    // With no rows there is no ZNo to continue from, so nothing is fetched until reload succeeds.
    if (!canFetchMore(parent) || rows_.empty())
        return;
    std::vector<ShiftRecord> page;
    try {
        page = shifts::closedPage(db_, rows_.back().ZNo, pageSize_);
    } catch (const StoreError& error) {
        // Only a StoreError is caught here. Setting atEnd_ stops the view from asking again and
        // again. The rows already shown are kept.
        atEnd_ = true;
        emit failed(QString::fromUtf8(error.what()));
        return;
    }
    atEnd_ = page.size() < std::size_t(pageSize_);
    if (page.empty())
        return;
    const int first = int(rows_.size());
    // Example: 200 rows already loaded and a page of 57 are inserted as rows 200 to 256.
    beginInsertRows({}, first, first + int(page.size()) - 1);
    rows_.insert(rows_.end(), page.begin(), page.end());
    endInsertRows();
}

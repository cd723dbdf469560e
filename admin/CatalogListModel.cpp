/*
 * Keeps a growing list of names fed by a reader function. reload() clears the list and reads the
 * first page, and each fetchMore() from the view appends the page after the last key seen. A page
 * shorter than kPageSize marks the end, which turns canFetchMore() off.
 */
#include "admin/CatalogListModel.h"

#include "store/StoreError.h"

CatalogListModel::CatalogListModel(PageReader reader, QObject* parent)
    : QAbstractListModel(parent), reader_(std::move(reader)) {}

void CatalogListModel::reload() {
    beginResetModel();
    names_.clear();
    lastKey_ = QVariant();
    // Setting atEnd_ before the read means a throwing reader leaves an empty list that asks for
    // nothing more.
    atEnd_ = true;
    try {
        Page first = reader_(QVariant(), kPageSize);
        // Example: 256 names means more may follow and 255 means the list is complete; a full last
        // page costs one extra, empty read.
        atEnd_ = first.names.size() < kPageSize;
        names_ = std::move(first.names);
        lastKey_ = first.lastKey;
    } catch (...) {
        // The reset is closed before rethrowing so views do not stay inside an unfinished reset.
        endResetModel();
        throw;
    }
    endResetModel();
}

QString CatalogListModel::nameAt(int row) const {
    return row >= 0 && row < names_.size() ? names_.at(row) : QString();
}

int CatalogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant CatalogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return names_.at(index.row());
    return {};
}

bool CatalogListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void CatalogListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    Page page;
    try {
        page = reader_(lastKey_, kPageSize);
    } catch (const StoreError& error) {
        // A failed later read stops further fetching but keeps the rows already shown.
        atEnd_ = true;
        emit failed(QString::fromUtf8(error.what()));
        return;
    }
    atEnd_ = page.names.size() < kPageSize;
    if (page.names.isEmpty())
        return;
    const int first = static_cast<int>(names_.size());
    beginInsertRows({}, first, first + static_cast<int>(page.names.size()) - 1);
    names_.append(page.names);
    lastKey_ = page.lastKey;
    endInsertRows();
}

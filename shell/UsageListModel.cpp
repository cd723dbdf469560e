#include "shell/UsageListModel.h"

#include "store/StoreError.h"
#include "store/UsageStore.h"

#include <QTextDocument>

#include <algorithm>
#include <limits>

UsageListModel::UsageListModel(Database& db, QObject* parent)
    : QAbstractListModel(parent), db_(db) {}

void UsageListModel::reload() {
    QList<UsageRecord> first = usagestore::page(db_, std::numeric_limits<qint64>::min(), kPageSize);
    beginResetModel();
    complete_ = first.size() < kPageSize;
    rows_ = std::move(first);
    endResetModel();
}

QModelIndex UsageListModel::indexOfId(qint64 id) {
    // The rows come in number order.
    while (!rows_.isEmpty() && rows_.last().ID < id && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    const auto found =
        std::lower_bound(rows_.cbegin(), rows_.cend(), id,
                         [](const UsageRecord& usage, qint64 wanted) { return usage.ID < wanted; });
    if (found == rows_.cend() || found->ID != id)
        return {};
    return index(int(found - rows_.cbegin()));
}

void UsageListModel::setIcon(const QPixmap& icon) {
    icon_ = icon;
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1), {Qt::DecorationRole});
}

// The labels' leading blanks line up the colons of each column's two lines.
QString UsageListModel::customerText(const UsageRecord& usage) {
    return QStringLiteral("Customer Name : ") + usage.CustomerName;
}
QString UsageListModel::packageText(const UsageRecord& usage) {
    return QStringLiteral("                Package : ") + usage.Package;
}
QString UsageListModel::computerText(const UsageRecord& usage) {
    return QStringLiteral("Computer No : ") + usage.ComputerNo;
}
QString UsageListModel::startText(const UsageRecord& usage) {
    return QStringLiteral("      Start Time : ") + usage.UsageFrom;
}

QString UsageListModel::entryText(const UsageRecord& usage) {
    return QStringList{customerText(usage), packageText(usage), computerText(usage),
                       startText(usage)}
        .join(u'\n');
}

int UsageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant UsageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const UsageRecord& usage = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entryText(usage);
    // The whole entry, also where the list has to cut a long name or package short; as rich
    // text, so that a name holding markup shows as typed.
    case Qt::ToolTipRole:
        return Qt::convertFromPlainText(entryText(usage), Qt::WhiteSpacePre);
    case Qt::DecorationRole:
        return icon_.isNull() ? QVariant() : QVariant(icon_);
    case IdRole:
        return usage.ID;
    case CustomerTextRole:
        return customerText(usage);
    case PackageTextRole:
        return packageText(usage);
    case ComputerTextRole:
        return computerText(usage);
    case StartTextRole:
        return startText(usage);
    default:
        return {};
    }
}

bool UsageListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void UsageListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || complete_ || rows_.isEmpty())
        return;
    QList<UsageRecord> more;
    try {
        more = usagestore::page(db_, rows_.last().ID, kPageSize);
    } catch (const StoreError&) {
        // Called while the view lays itself out; the next reload tries again.
        complete_ = true;
        return;
    }
    complete_ = more.size() < kPageSize;
    if (more.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + more.size()) - 1);
    rows_.append(more);
    endInsertRows();
}

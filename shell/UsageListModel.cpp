/*
 * Keeps the running usages read so far, sorted by number, and serves each one to a list view as
 * separate texts by role, together with an icon, a PC state and a mark. reload reads the first
 * page and resets charges_ from every running usage and the package prices. fetchMore then appends
 * each later page after the last number loaded. tick, setSettings and setMarkAfterMinutes let
 * charges_ work the times out again and hand back the numbers whose texts changed; repaint turns
 * these into row repaints and a totals signal. indexOfId and loadedRowOf depend on rows_ staying
 * in ascending ID order.
 */
#include "shell/UsageListModel.h"

#include "store/Clock.h"
#include "store/Packages.h"
#include "store/StoreError.h"
#include "store/UsageStore.h"

#include <QTextDocument>

#include <algorithm>
#include <limits>

UsageListModel::UsageListModel(Database& db, QObject* parent)
    : QAbstractListModel(parent), db_(db) {}

void UsageListModel::reload() {
    // All three reads come before beginResetModel, so a StoreError from any of them leaves rows_,
    // complete_ and charges_ as they were. Starting from the lowest qint64 reads the first page
    // from the smallest number.
    QList<UsageRecord> first = usagestore::page(db_, std::numeric_limits<qint64>::min(), kPageSize);
    const QList<UsageRecord> running = usages::list(db_);
    const QList<PackageRecord> prices = packages::list(db_);
    beginResetModel();
    // A short first page means the list was read whole. A page of exactly 256 leaves complete_
    // false; the next fetchMore may then get an empty page, and 0 < 256 marks the list complete.
    complete_ = first.size() < kPageSize;
    rows_ = std::move(first);
    // charges_ gets every running usage, not only the loaded rows, so the totals include entries
    // not scrolled to yet.
    charges_.reset(running, prices, settings_, Clock::current().now());
    endResetModel();
    emit totalsChanged();
}

void UsageListModel::tick() {
    repaint(charges_.update(Clock::current().now()));
}

void UsageListModel::setSettings(const ShopSettings& settings) {
    // Compared before settings_ is overwritten on the next line.
    const bool newUnit = settings.currencyUnit != settings_.currencyUnit;
    settings_ = settings;
    const QList<qint64> changed = charges_.setSettings(settings_, Clock::current().now());
    // A new unit changes every charge text, so all loaded rows repaint their charge, whatever ids
    // charges_ reported.
    if (newUnit) {
        // With no rows, index(-1) would make an invalid range.
        if (!rows_.isEmpty())
            emit dataChanged(index(0), index(int(rows_.size()) - 1), {ChargeTextRole});
        emit totalsChanged();
        return;
    }
    repaint(changed);
}

void UsageListModel::setMarkAfterMinutes(int minutes) {
    repaint(charges_.setMarkAfterMinutes(minutes, Clock::current().now()));
}

void UsageListModel::setPcStates(std::function<QString(const QString&)> stateOf) {
    pcStateOf_ = std::move(stateOf);
    pcStatesChanged();
}

void UsageListModel::pcStatesChanged() {
    // Only the computer text carries the PC state, so only that role is repainted.
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1), {ComputerTextRole});
}

// Ids not among the loaded rows are skipped; data() reads charges_ when they are loaded later.
// totalsChanged is emitted once for any non-empty list, even when none of its ids is loaded.
void UsageListModel::repaint(const QList<qint64>& ids) {
    if (ids.isEmpty())
        return;
    for (const qint64 id : ids) {
        const int row = loadedRowOf(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row),
                             {UsageTimeTextRole, ChargeTextRole, MarkedRole});
    }
    emit totalsChanged();
}

QModelIndex UsageListModel::indexOfId(qint64 id) {
    // The rows come in number order.
    while (!rows_.isEmpty() && rows_.last().ID < id && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    const int row = loadedRowOf(id);
    return row < 0 ? QModelIndex() : index(row);
}

int UsageListModel::loadedRowOf(qint64 id) const {
    // Binary search for the first row whose ID is not below id. It relies on rows_ being sorted by
    // ID.
    const auto found =
        std::lower_bound(rows_.cbegin(), rows_.cend(), id,
                         [](const UsageRecord& usage, qint64 wanted) { return usage.ID < wanted; });
    // -1 when the search ran past the end or found a different number, meaning id lies in a gap.
    return found == rows_.cend() || found->ID != id ? -1 : int(found - rows_.cbegin());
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

// Without a package or a readable start time checkout cannot bill the usage, nor the desk.
QString UsageListModel::usageTimeText(const RunningCharges::Entry* entry) {
    // "-" when charges_ has no entry for the usage or its entry has no charge.
    return QStringLiteral("      Usage Time : ") +
           (entry && entry->charge ? entry->charge->time.text : QStringLiteral("-"));
}
QString UsageListModel::chargeText(const RunningCharges::Entry* entry,
                                   const QString& currencyUnit) {
    return QStringLiteral("         Charge : ") +
           (entry && entry->charge ? currencyUnit + u' ' + entry->charge->subTotal
                                   : QStringLiteral("-"));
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
    // Rows past rows_ give an empty value, as do roles not handled below.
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
    case ComputerTextRole: {
        // The state function is called on each request for this role; an empty state leaves the
        // computer text bare.
        const QString pcState = pcStateOf_ ? pcStateOf_(usage.ComputerNo) : QString();
        return pcState.isEmpty()
                   ? computerText(usage)
                   : computerText(usage) + QStringLiteral(" (") + pcState + QLatin1Char(')');
    }
    case StartTextRole:
        return startText(usage);
    case UsageTimeTextRole:
        return usageTimeText(charges_.find(usage.ID));
    case ChargeTextRole:
        return chargeText(charges_.find(usage.ID), settings_.currencyUnit);
    case MarkedRole: {
        const RunningCharges::Entry* entry = charges_.find(usage.ID);
        return entry && entry->marked;
    }
    default:
        return {};
    }
}

bool UsageListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void UsageListModel::fetchMore(const QModelIndex& parent) {
    // With no rows there is no last number to continue from. complete_ is false only after a full
    // first page, so rows_ is normally non-empty here.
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
    // A short page ends the list, including an empty one.
    complete_ = more.size() < kPageSize;
    if (more.isEmpty())
        return;
    // Example: 256 rows loaded and a full second page insert rows 256 to 511.
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + more.size()) - 1);
    rows_.append(more);
    endInsertRows();
}

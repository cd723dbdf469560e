#pragma once

#include "store/BillListing.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <deque>
#include <vector>

class Database;

// The transaction log's rows. Only bill numbers are kept for the rows fetched so far, a page at
// a time as the view scrolls; the cell texts of a few pages around what is shown are cached.
class BillListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;
    static constexpr int kColumnCount = 21;

    explicit BillListModel(Database& db, QObject* parent = nullptr);

    // The 21 column headers, in order.
    static const QStringList& headers();

    // Lists the bills of `listing` from the first, one page now and more as the view asks.
    void load(const BillListing& listing);
    const BillListing& listing() const { return listing_; }
    qint64 billNoAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // A read failed; the list shows what was read before it.
    void failed(const QString& reason);

private:
    struct Page {
        int index = 0;
        std::vector<QStringList> cells;
    };

    std::vector<qint64> nextKeys();
    const QStringList& cellsOf(int row) const;

    Database& db_;
    BillListing listing_;
    std::vector<qint64> keys_;
    bool atEnd_ = true;
    mutable std::deque<Page> cache_;
};

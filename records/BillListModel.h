#pragma once

#include "records/BillRowKeys.h"
#include "store/BillListing.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

class Database;

// The transaction log's rows. The listing is counted when it is loaded, so the view knows every
// row from the start and its scroll bar tells the truth; bill numbers are read a page at a time
// where the view looks, and the cell texts of a few pages around what is shown are cached.
class BillListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = BillRowKeys::kPageSize;
    static constexpr int kColumnCount = 21;
    // How long the view must rest on rows far from any page read before they are read, so that
    // dragging the scroll bar across a large book does not read every page it passes.
    static constexpr int kFarReadDelayMs = 40;
    // True for a deleted bill's cells (listed in the administrator's view only).
    static constexpr int DeletedRole = Qt::UserRole;

    explicit BillListModel(Database& db, QObject* parent = nullptr);

    // The 21 column headers, in order.
    static const QStringList& headers();

    // Lists the bills of `listing`: counts them and reads the first page.
    void load(const BillListing& listing);
    const BillListing& listing() const { return keys_.listing(); }
    // The bill shown in `row`; none when the row's bill is gone or cannot be read.
    std::optional<qint64> billNoAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // A read failed; the list shows what was read before it.
    void failed(const QString& reason);

private:
    struct Row {
        QStringList cells = QStringList(kColumnCount);
        bool deleted = false;
    };
    struct Page {
        int index = 0;
        std::vector<Row> rows;
    };

    const std::vector<qint64>* keyPage(int index) const;
    const Row* rowAt(int row) const;
    void readWantedPages();

    Database& db_;
    mutable BillRowKeys keys_;
    mutable std::deque<Page> cache_;
    // Far pages the view asked for, newest first, read once the view rests.
    mutable std::deque<int> wanted_;
    mutable QTimer farReads_;
};

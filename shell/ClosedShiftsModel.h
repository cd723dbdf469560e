#pragma once

#include "store/Shifts.h"

#include <QAbstractTableModel>
#include <vector>

class Database;

// The closed shifts, newest Z first, read a page at a time as the view scrolls: years of shifts
// open at once.
class ClosedShiftsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ZNo, Shift, Till, Cashier, Opened, Closed, Expected, Counted, Difference };
    static constexpr int kColumns = Difference + 1;
    static constexpr int kPageSize = 200;

    explicit ClosedShiftsModel(Database& db, int pageSize = kPageSize, QObject* parent = nullptr);

    // From the newest again; the first page is read at once. Throws StoreError.
    void reload();
    const ShiftRecord* shiftAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // A later page could not be read; the list keeps what it has.
    void failed(const QString& reason);

private:
    Database& db_;
    const int pageSize_;
    std::vector<ShiftRecord> rows_;
    bool atEnd_ = true;
};

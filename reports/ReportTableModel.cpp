#include "reports/ReportTableModel.h"

void ReportTableModel::setTable(ReportTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.headers.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.rows.size())
        return {};
    const QVariantList& row = table_.rows.at(index.row());
    if (index.column() >= row.size())
        return {};
    const QVariant& cell = row.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return reporttables::displayText(cell);
    case Qt::UserRole:
        return cell;
    case Qt::TextAlignmentRole:
        if (cell.typeId() == QMetaType::QString)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < table_.headers.size())
        return table_.headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

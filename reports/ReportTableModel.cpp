/*
 * Serves one ReportTable to Qt views as a flat table, with rows taken from the table's rows and
 * columns from its header. setTable swaps in a whole new table inside a model reset, so attached
 * views and proxies read everything again.
 */
#include "reports/ReportTableModel.h"

void ReportTableModel::setTable(ReportTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table has no child rows, so any valid parent gets zero.
    return parent.isValid() ? 0 : int(table_.rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.header.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.rows.size())
        return {};
    const QList<ReportCell>& row = table_.rows.at(index.row());
    // A row may be shorter than the header; cells past its end read as empty instead of going out
    // of range.
    if (index.column() >= row.size())
        return {};
    const ReportCell& cell = row.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::UserRole:
        // Number cells sort by their parsed double, so 100 sorts after 9. The frmReports proxies
        // sort on this role.
        return cell.number ? QVariant(cell.text.toDouble()) : QVariant(cell.text);
    case Qt::TextAlignmentRole:
        return int((cell.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < table_.header.size())
        return table_.header.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

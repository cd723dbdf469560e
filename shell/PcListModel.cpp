/*
 * Keeps a sorted copy of PcControl's PC list as a flat Qt list model. pcsChanged rebuilds the
 * whole list under a model reset, and pcChanged updates a single row. Computers are compared
 * without regard to case, both when sorting and when status and indexOf look one up.
 */
#include "shell/PcListModel.h"

#include "shell/PcStates.h"

#include <algorithm>

namespace {
// "pc-01" and "PC-01" count as one computer.
bool sameComputer(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

PcListModel::PcListModel(hub::PcControl& control, QObject* parent)
    : QAbstractListModel(parent), control_(&control) {
    connect(&control, &hub::PcControl::pcsChanged, this, &PcListModel::reload);
    connect(&control, &hub::PcControl::pcChanged, this, &PcListModel::refresh);
    reload();
}

int PcListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(pcs_.size());
}

QVariant PcListModel::data(const QModelIndex& index, int role) const {
    // Guards against a stale index left over from before a reset shrank the list.
    if (!index.isValid() || index.row() >= pcs_.size())
        return {};
    const hub::PcStatus& pc = pcs_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return pc.computer + QStringLiteral(": ") + pcstates::text(pc);
    case ComputerRole:
        return pc.computer;
    case StateTextRole:
        return pcstates::text(pc);
    case OnlineRole:
        return pc.online;
    default:
        return {};
    }
}

std::optional<hub::PcStatus> PcListModel::status(const QString& computer) const {
    for (const hub::PcStatus& pc : pcs_) {
        if (sameComputer(pc.computer, computer))
            return pc;
    }
    return std::nullopt;
}

QModelIndex PcListModel::indexOf(const QString& computer) const {
    for (int row = 0; row < pcs_.size(); ++row) {
        if (sameComputer(pcs_[row].computer, computer))
            return index(row);
    }
    return {};
}

void PcListModel::reload() {
    beginResetModel();
    // control_ is a QPointer, so once PcControl is destroyed the list becomes empty instead of
    // reading a deleted object.
    pcs_ = control_ ? control_->pcs() : QList<hub::PcStatus>();
    // The order is string order without regard to case, so "PC-10" sorts before "PC-2".
    std::sort(pcs_.begin(), pcs_.end(), [](const hub::PcStatus& a, const hub::PcStatus& b) {
        return a.computer.compare(b.computer, Qt::CaseInsensitive) < 0;
    });
    endResetModel();
}

// One PC's change touches its row alone, so a selection there stays.
void PcListModel::refresh(const QString& computer) {
    if (!control_)
        return;
    const QModelIndex row = indexOf(computer);
    // A computer the list does not hold yet means the set itself changed, so the whole list is
    // rebuilt.
    if (!row.isValid()) {
        reload();
        return;
    }
    // Copies the fresh status into the existing row and signals a change for that row only.
    for (const hub::PcStatus& pc : control_->pcs()) {
        if (sameComputer(pc.computer, computer)) {
            pcs_[row.row()] = pc;
            emit dataChanged(row, row);
            return;
        }
    }
    // Listed here but gone from PcControl: the reload drops the row.
    reload();
}

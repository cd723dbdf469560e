#pragma once

#include "hub/PcControl.h"

#include <QAbstractListModel>
#include <QPointer>

// The paired PCs by computer number, each as "PC-01: Online – in use", following PcControl's
// signals.
class PcListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ComputerRole = Qt::UserRole + 1, StateTextRole, OnlineRole };

    explicit PcListModel(hub::PcControl& control, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The PC's status as last read; nullopt for a computer not listed.
    std::optional<hub::PcStatus> status(const QString& computer) const;
    QModelIndex indexOf(const QString& computer) const;

private:
    void reload();
    void refresh(const QString& computer);

    QPointer<hub::PcControl> control_;
    QList<hub::PcStatus> pcs_;
};

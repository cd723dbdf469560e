#pragma once

#include "shell/RunningCharges.h"
#include "store/ShopSettings.h"
#include "store/Usages.h"

#include <QAbstractListModel>
#include <QList>
#include <QPixmap>
#include <functional>

class Database;

// The running usages (tblNow) by number, read page by page as the list is scrolled, each with its
// usage time and charge so far, which tick() brings up to the clock without reading the shop.
class UsageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // qint64
        CustomerTextRole,          // "Customer Name : " + name
        PackageTextRole,
        ComputerTextRole,
        StartTextRole,
        UsageTimeTextRole, // "Usage Time : HH:MM"
        ChargeTextRole,    // "Charge : " + unit + sub total so far
        MarkedRole,        // bool: running longer than the marking limit
    };
    static constexpr int kPageSize = 256;

    explicit UsageListModel(Database& db, QObject* parent = nullptr);

    // Reads the list again from its start, with every running usage's start time and package
    // price for the charges. Throws StoreError; the list is then unchanged.
    void reload();
    // Works the charges out at the clock's now; repaints only the entries whose texts changed.
    void tick();
    // The rounding, discounts and currency unit of the charges.
    void setSettings(const ShopSettings& settings);
    // Usages running longer than this many minutes are marked; 0 marks none.
    void setMarkAfterMinutes(int minutes);
    const RunningCharges::Totals& totals() const { return charges_.totals(); }
    // The entry of usage `id`, reading further pages while it may still come; invalid when the
    // usage is not running.
    QModelIndex indexOfId(qint64 id);
    // The picture every entry shows; a null pixmap shows none.
    void setIcon(const QPixmap& icon);
    // What each computer's PC is doing, shown after the computer's number (an empty text: no
    // paired PC); an empty function shows none.
    void setPcStates(std::function<QString(const QString& computer)> stateOf);
    // The PCs' states changed: the entries show them anew.
    void pcStatesChanged();

    static QString customerText(const UsageRecord& usage);
    static QString packageText(const UsageRecord& usage);
    static QString computerText(const UsageRecord& usage);
    static QString startText(const UsageRecord& usage);
    static QString usageTimeText(const RunningCharges::Entry* entry);
    static QString chargeText(const RunningCharges::Entry* entry, const QString& currencyUnit);
    // The four texts above, one a line.
    static QString entryText(const UsageRecord& usage);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The charges' totals may have changed.
    void totalsChanged();

private:
    void repaint(const QList<qint64>& ids);
    // The row of usage `id` among those read so far; -1 when it is not there.
    int loadedRowOf(qint64 id) const;

    Database& db_;
    ShopSettings settings_;
    RunningCharges charges_;
    QList<UsageRecord> rows_;
    bool complete_ = true;
    QPixmap icon_;
    std::function<QString(const QString&)> pcStateOf_;
};

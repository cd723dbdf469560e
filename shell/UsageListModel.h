#pragma once

#include "store/Usages.h"

#include <QAbstractListModel>
#include <QList>
#include <QPixmap>

class Database;

// The running usages (tblNow) by number, read page by page as the list is scrolled.
class UsageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // qint64
        CustomerTextRole,          // "Customer Name : " + name
        PackageTextRole,
        ComputerTextRole,
        StartTextRole,
    };
    static constexpr int kPageSize = 256;

    explicit UsageListModel(Database& db, QObject* parent = nullptr);

    // Reads the list again from its start. Throws StoreError; the list is then unchanged.
    void reload();
    // The entry of usage `id`, reading further pages while it may still come; invalid when the
    // usage is not running.
    QModelIndex indexOfId(qint64 id);
    // The picture every entry shows; a null pixmap shows none.
    void setIcon(const QPixmap& icon);

    static QString customerText(const UsageRecord& usage);
    static QString packageText(const UsageRecord& usage);
    static QString computerText(const UsageRecord& usage);
    static QString startText(const UsageRecord& usage);
    // The four texts above, one a line.
    static QString entryText(const UsageRecord& usage);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    Database& db_;
    QList<UsageRecord> rows_;
    bool complete_ = true;
    QPixmap icon_;
};

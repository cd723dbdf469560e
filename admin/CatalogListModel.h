#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>
#include <functional>

// A list of names read a page at a time as the view scrolls, so a long list opens at once.
class CatalogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;

    struct Page {
        QStringList names;
        // The key of the page's last row; the next page starts after it.
        QVariant lastKey;
    };
    // Reads up to `limit` rows after `afterKey` (from the first when it is null); may throw
    // StoreError.
    using PageReader = std::function<Page(const QVariant& afterKey, int limit)>;

    explicit CatalogListModel(PageReader reader, QObject* parent = nullptr);

    // Starts again from the first row; the first page is read at once. Throws StoreError.
    void reload();
    QString nameAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // A later page could not be read; the list keeps what it has.
    void failed(const QString& reason);

private:
    PageReader reader_;
    QStringList names_;
    QVariant lastKey_;
    bool atEnd_ = true;
};

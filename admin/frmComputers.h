#pragma once

#include "store/Session.h"

#include <QModelIndex>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class frmComputers;
}
class CatalogListModel;
class Database;
enum class ComputerChange;

// The café's computers: add, renumber, set the status of and delete them.
class frmComputers : public QWidget {
    Q_OBJECT
public:
    frmComputers(Database& db, const Session& session);
    ~frmComputers() override;

    // Reloads lisComputers from the table, with no entry selected.
    void LoadList();
    // Shows an "Add PC" button, for a till that controls the café's PCs.
    void offerAddPc();

signals:
    void addPcRequested();

private slots:
    void lisComputers_Click(const QModelIndex& index);
    void cmdAdd_Click();
    void cmdClear_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();

private:
    bool CheckNo(const QString& number, const std::optional<QString>& except = std::nullopt);
    void UpdateDB();
    void ClearDetails();
    // Tells the cashier why a change was refused; false when `change` needs no message.
    bool reportRefusal(ComputerChange change, const QString& number);
    void reportStoreFailure(const QString& reason);

    std::unique_ptr<Ui::frmComputers> ui;
    Database& db_;
    const Session session_;
    CatalogListModel* list_;
    // The entry the Details group was filled from; Update and Delete act on it.
    QString selected_;
    // Fixed at opening: the administrator, or anyone while no computer was stored.
    bool mayAdd_ = false;
    QModelIndex justChosen_;
};

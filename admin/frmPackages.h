#pragma once

#include "admin/PackageForm.h"
#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QModelIndex>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class frmPackages;
}
class CatalogListModel;
class Database;
class frmAddPackage;

// The package list: change or delete the chosen package, or open frmAddPackage.
class frmPackages : public QWidget {
    Q_OBJECT
public:
    frmPackages(Database& db, const Session& session, const ShopSettings& settings);
    ~frmPackages() override;

    // Reloads lisPackages from the table, with no entry selected.
    void LoadPackages();

private slots:
    void lisPackages_Click(const QModelIndex& index);
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdAdd_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool CheckPackageName(const QString& name, const std::optional<QString>& except = std::nullopt);
    bool SetCharge();
    bool SetDiscount();
    void UpdateDB();
    void ClearFields();

    std::unique_ptr<Ui::frmPackages> ui;
    Database& db_;
    const Session session_;
    const ShopSettings settings_;
    CatalogListModel* list_;
    PackageForm form_;
    // The entry the fields were filled from; Update and Delete act on it.
    QString selected_;
    QModelIndex justChosen_;
    QPointer<frmAddPackage> addWindow_;
};

#pragma once

#include "admin/PackageForm.h"
#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QWidget>
#include <memory>

namespace Ui {
class frmAddPackage;
}
class Database;

// Creates a package under the next package number.
class frmAddPackage : public QWidget {
    Q_OBJECT
public:
    // Proposes the counter plus one; a missing counter record ends the program.
    frmAddPackage(Database& db, const Session& session, const ShopSettings& settings);
    ~frmAddPackage() override;

    // False when opening failed (the program is ending or the counter could not be read).
    bool loaded() const { return loaded_; }

signals:
    // A package was stored; the list that opened this window reloads.
    void packageAdded();

private slots:
    void cmdAdd_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckPackageName(const QString& name);
    bool SetCharge();
    bool SetDiscount();
    void UpdateDB();

    std::unique_ptr<Ui::frmAddPackage> ui;
    Database& db_;
    const Session session_;
    PackageForm form_;
    bool loaded_ = false;
};

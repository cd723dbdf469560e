#pragma once

#include "records/BillEdit.h"
#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QWidget>
#include <array>
#include <memory>

namespace Ui {
class frmEditBill;
}
class Database;
class QLineEdit;

// One stored bill field by field: overwrite, store back into the same record (audited under the
// session's user), or print again.
class frmEditBill : public QWidget {
    Q_OBJECT
public:
    frmEditBill(Database& db, const Session& session, const ShopSettings& settings);

    // Reprints from here on use these settings.
    void setShopSettings(const ShopSettings& settings) { settings_ = settings; }
    // Stores from here on are audited under this session's user.
    void setSession(const Session& session) { session_ = session; }
    ~frmEditBill() override;

    // Puts a bill number into txtBillNo, which loads that bill.
    void setBillNo(const QString& billNo);
    // Prints the receipt from the fields as they stand, stored or not; refused, with a message,
    // for an account that may not reprint. False when nothing was printed.
    bool ReprintBill();

signals:
    // The edited bill was stored; the window closes next.
    void billUpdated();

private slots:
    void txtBillNo_Change();
    void cmdPrint_Click();
    void cmdUpdate_Click();
    void cmdCancel_Click();

private:
    billedit::Texts texts() const;
    void showTexts(const billedit::Texts& texts);
    void showRights();

    std::unique_ptr<Ui::frmEditBill> ui;
    Database& db_;
    Session session_;
    ShopSettings settings_;
    QString designedTitle_;
    std::array<QLineEdit*, billedit::FieldCount> fields_{};
};

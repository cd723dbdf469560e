#pragma once

#include "billing/BillTexts.h"
#include "billing/CheckoutCalculation.h"
#include "store/Session.h"
#include "store/ShopSettings.h"
#include "store/Usages.h"

#include <QDateTime>
#include <QWidget>
#include <memory>

namespace Ui {
class frmCheckout;
}
class Database;
class QLineEdit;

// One running usage turned into a bill on screen by the session's cashier at `now`, then stored
// and, on request, printed.
class frmCheckout : public QWidget {
    Q_OBJECT
public:
    frmCheckout(Database& db, const Session& session, const ShopSettings& settings,
                const UsageRecord& usage, const QDateTime& now);
    ~frmCheckout() override;

    // False when the window must not be shown: its package was deleted, or the counter record
    // is missing (the program is then ending).
    bool opened() const { return opened_; }

    // Recomputes package charge, total, sub total, balance and the two big labels.
    void UpdateData();
    // Stores the bill; false (nothing stored) when the cash is empty or a write failed.
    bool SaveBill();
    void PrintBill();

    int UsageMinutes = 0;
    qint16 PackageDiscountPercent = 0;

signals:
    // The bill, the end of its usage and the day's totals are stored.
    void billSaved();

private slots:
    void cmdSave_Click();
    void cmdSavePrint_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool usageStillRunning();
    bool Form_Load(const QDateTime& now);
    BillTexts billTexts() const;
    void showBill(const BillTexts& bill);
    void amountChanged(checkout::Amount field);
    void refuse(checkout::Amount field);
    void showAmounts();
    QLineEdit* fieldFor(checkout::Amount field) const;

    std::unique_ptr<Ui::frmCheckout> ui;
    Database& db_;
    const Session session_;
    const ShopSettings settings_;
    const UsageRecord usage_;
    checkout::CheckoutSheet sheet_;
    bool showing_ = false;
    bool opened_ = false;
};

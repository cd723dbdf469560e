#pragma once

#include "store/BillListing.h"
#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class frmLog;
}
class BillListModel;
class Database;
class frmEditBill;

// The transaction log: every stored bill, a search by one field, delete, and edit. Edits and
// deletes are audited under the session's user; the administrator may also list deleted bills,
// see a bill's history and restore a deleted bill.
class frmLog : public QWidget {
    Q_OBJECT
public:
    frmLog(Database& db, const Session& session, const ShopSettings& settings);
    ~frmLog() override;

    // Refills the list from LogListingSql: the full list or the last search.
    void LoadDG();
    // An edited bill was stored: the full list again, Edit and Delete off until a row is picked.
    void billUpdated();
    // Reprints from here on, the open edit window's included, use these settings.
    void setShopSettings(const ShopSettings& settings);
    const ShopSettings& shopSettings() const { return settings_; }
    // The logged-in user's account was renamed: changes from here on are audited under the new
    // name, the open edit window's included.
    void setSession(const Session& session);

    // Outer size below which the window does not shrink, in twips.
    static constexpr int kMinimumWidthTwips = 12840;
    static constexpr int kMinimumHeightTwips = 8895;
    static constexpr int kColumnWidthTwips = 1000;

private slots:
    void cmdBillNo_Click();
    void cmdCashier_Click();
    void cmdCustomer_Click();
    void cmdDate_Click();
    void cmdComputer_Click();
    void cmdPackage_Click();
    void cmdViewAll_Click();
    void cmdRefresh_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdHistory_Click();
    void cmdRestore_Click();
    void chkShowDeleted_Click();
    void cmdCancel_Click();
    void lisData_Pick();
    void showReadFailure(const QString& reason);

protected:
    // An open edit window closes with the log, its edits unstored.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void search(BillSearch search, const QString& value);
    void setEditDelete(bool enabled);
    // What a picked row allows: Edit and Delete for a listed bill, Restore for a deleted one,
    // History for either.
    void enableForPickedRow(qint64 billNo);
    BillListing listingOf(BillSearch search = BillSearch::All, const QString& value = {}) const;
    // Reloads the list where it stands, after a bill left it or came back.
    void reloadInPlace();
    std::optional<qint64> selectedBillNo() const;
    void keepMinimumSize();
    void setColumnWidths();
    void showFirstBill();
    // Reads what the account may do with a bill, as it stands in the store now.
    void readRights();

    std::unique_ptr<Ui::frmLog> ui;
    Database& db_;
    Session session_;
    ShopSettings settings_;
    BillListModel* model_;
    QPointer<frmEditBill> edit_;
    // What the list shows: the full list or one search with its value (never SQL text).
    BillListing LogListingSql;
    bool reportingFailure_ = false;
    // The edit window is where bills are edited and reprinted.
    bool mayOpenBill_ = true;
    bool mayDelete_ = true;
};

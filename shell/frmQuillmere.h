#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class frmQuillmere;
}
class Database;
class UsageListModel;

// The cashier's desk: the running usages, today's totals, the clock, and the way to every other
// window.
class frmQuillmere : public QWidget {
    Q_OBJECT
public:
    explicit frmQuillmere(Database& db);
    ~frmQuillmere() override;

    // A login succeeded: the cashier's name, the links the cashier may use, an enabled window.
    void showLoggedIn();
    // The "Logged In" label after the cashier's own name changed.
    void showUserName();

public slots:
    // Rebuilds the list of running usages from tblNow, then SetForm.
    void LoadUsers();
    // Today's totals; afterwards no entry is chosen.
    void SetForm();

private slots:
    void timMain_Timer();
    void lblLogout_Click();
    void lisNetUsers_Click();
    void cmdNew_Click();
    void cmdCheckout_Click();
    void cmdCancel_Click();
    void cmdManagePackages_Click();
    void cmdManageComputers_Click();
    void cmdViewReport_Click();
    void cmdTransactionLog_Click();
    void lblManageUsers_Click();
    void lblSettings_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fixSidePanelWidth();
    // Shows a window the desk opened; the desk stays disabled until that window is gone.
    void openChild(QWidget* window);
    std::optional<qint64> selectedId() const;
    void showStoreError(const QString& what, const std::exception& error);
    // Closes the transaction log and any bill-editing window, without storing.
    void closeLog();

    std::unique_ptr<Ui::frmQuillmere> ui;
    Database& db_;
    QTimer* timMain;
    UsageListModel* usageModel_;
    QPointer<QWidget> log_;
};

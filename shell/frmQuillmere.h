#pragma once

#include "store/DayTotals.h"
#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class frmQuillmere;
}
class Database;
class PcPanel;
class PcSync;
class UsageListModel;
namespace hub {
class PcControl;
}

// The cashier's desk: the running usages, today's totals, the clock, and the way to every other
// window.
class frmQuillmere : public QWidget {
    Q_OBJECT
public:
    // programDir is the shop's folder, with its mail settings; the usage icon and the help page
    // are there too unless the program is installed (installation::resourceFolder).
    frmQuillmere(Database& db, const ShopSettings& settings,
                 const QString& programDir = QCoreApplication::applicationDirPath());
    ~frmQuillmere() override;

    // Disables the desk and shows a fresh login window in front of it.
    void askForLogin();
    // A login succeeded: the cashier's name, the links the cashier may use, an enabled window.
    void showLoggedIn(const Session& session);
    // The logged-in cashier's account has a new name.
    void renameCashier(const QString& newName);
    // The shop's settings were saved: the title and the totals show the new ones.
    void applySettings(const ShopSettings& settings);
    // A backup took the shop file's place: its settings and usages show, and nobody is logged in.
    void shopReplaced(const ShopSettings& settings);
    // Closes the transaction log and any bill-editing window, without storing.
    void closeLog();
    // The café's PCs from now on (not owned; nullptr: none): the desk shows them and its usages
    // start, end and resume on them.
    void setPcControl(hub::PcControl* control);
    PcSync& pcSync() { return *pcSync_; }

    // Who is logged in (empty while nobody is) and the shop's settings, for the windows the desk
    // opens.
    const Session& session() const { return session_; }
    const ShopSettings& shopSettings() const { return settings_; }
    const QString& programDir() const { return programDir_; }

signals:
    // The shop's settings changed; windows open beside the desk follow.
    void settingsChanged(const ShopSettings& settings);
    // The logged-in user's account was renamed.
    void sessionChanged(const Session& session);

public slots:
    // Rebuilds the list of running usages from tblNow, then SetForm.
    void LoadUsers();
    // Today's totals; afterwards no entry is chosen.
    void SetForm();
    // Another till changed the shop (a kind as ChangeListener names it): the desk reads again what
    // it shows of that kind, keeping the chosen usage chosen while it still runs. New settings
    // are applied as if saved here. A failed read leaves the desk as it was, without a message:
    // the cashier did nothing.
    void storeChanged(const QString& kind);
    // Whether the desk hears the other tills' changes; reason says why not.
    void showServerOnline(bool online);
    void showServerProblem(const QString& reason);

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
    void cmdReports_Click();
    void showBeside(QPointer<QWidget>& window, const std::function<QWidget*()>& open);
    void lblManageUsers_Click();
    void lblSettings_Click();
    void lblBackups_Click();
    void cmdXReport_Click();
    void cmdCloseShift_Click();
    void cmdShifts_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fixSidePanelWidth();
    // Shows a window the desk opened; the desk stays disabled until that window is gone.
    void openChild(QWidget* window);
    std::optional<qint64> selectedId() const;
    void showStoreError(const QString& what, const std::exception& error);

    void showUserName();
    void showShiftButtons();
    // Counts the drawer and closes the cashier's shift, then logs out; cancelled, nothing changes.
    void closeShiftThenLogOut();
    // Back to the login window, the shift left as it is.
    void logOut();
    // Takes settings as current: the title, then the windows beside the desk.
    void adoptSettings(const ShopSettings& settings);
    // The settings record's settings when they differ from the current ones. Throws StoreError.
    std::optional<ShopSettings> readStoredSettings();
    struct Totals {
        qint64 running = 0;
        std::optional<DayTotalsRecord> day;
    };
    // Throws StoreError.
    Totals readTotals();
    void showTotals(const Totals& totals);
    // The charges so far of all running usages, as the list last worked them out.
    void showRunningTotals();
    // Disables what the logged-in account may not use, saying why.
    void showRights();

    std::unique_ptr<Ui::frmQuillmere> ui;
    Database& db_;
    ShopSettings settings_;
    const QString programDir_;
    Session session_;
    QTimer* timMain;
    UsageListModel* usageModel_;
    QPointer<QWidget> log_;
    QPointer<QWidget> reports_;
    bool mayCancel_ = true;
    PcSync* pcSync_;
    PcPanel* pcPanel_ = nullptr;
};

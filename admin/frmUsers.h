#pragma once

#include "admin/UserAccounts.h"
#include "store/Session.h"
#include "store/UserRights.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class frmUsers;
}
class Database;
class QCheckBox;
class QLineEdit;
class QListWidgetItem;

// The administrator's own account, the ordinary cashiers, and new cashier accounts.
class frmUsers : public QWidget {
    Q_OBJECT
public:
    // Acts for the administrator of `session`.
    frmUsers(Database& db, const Session& session);
    ~frmUsers() override;

signals:
    // The logged-in account has a new name.
    void loggedInUserRenamed(const QString& newName);

private slots:
    void lisUsers_Click(QListWidgetItem* item);
    void cmdAddUser_Click();
    void cmdUsername_Click();
    void cmdPassword_Click();
    void cmdUpdate_Click();
    void cmdEUsername_Click();
    void cmdEPassword_Click();
    void cmdDeleteUser_Click();

private:
    void LoadList();
    // Runs a store operation; a database failure is reported and gives nullopt.
    std::optional<accounts::Result> attempt(const std::function<accounts::Result()>& operation);
    // Shows a refusal and moves the focus to the field concerned.
    void refuse(const QString& text, QLineEdit* field);
    QString taken(const QString& name) const;
    // The selected account changed or went away: no selection, the list read again, the edit
    // group emptied.
    void dropSelection();
    // The chosen cashier's rights as stored, or every box off and disabled without one.
    void showRights();
    void storeRight(UserRight right, bool allowed);

    std::unique_ptr<Ui::frmUsers> ui;
    Database& db_;
    // The logged-in account's name, which this window may change.
    QString ownName_;
    Session session_;
    std::map<UserRight, QCheckBox*> rightBoxes_;
    QString selectedUser_;
    bool loading_ = false;
};

#pragma once

#include "store/Session.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmLogin;
}
class Database;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // programDir holds the mail settings recovery sends with.
    frmLogin(Database& db, QString programDir);
    ~frmLogin() override;

signals:
    // The account and password matched; the window closes next.
    void loggedIn(const Session& session);

private slots:
    void cmdLogin_Click();
    void cmdExit_Click();
    void cmdRecovery_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape must not dismiss the only way into the program.
    void reject() override {}

private:
    std::unique_ptr<Ui::frmLogin> ui;
    Database& db_;
    const QString programDir_;
    bool loggedIn_ = false;
};

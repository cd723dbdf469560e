#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class frmLogin;
}
class Database;
class frmQuillmere;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    frmLogin(Database& db, frmQuillmere* mainWindow);
    ~frmLogin() override;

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
    QPointer<frmQuillmere> mainWindow_;
    bool loggedIn_ = false;
};

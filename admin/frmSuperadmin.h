#pragma once

#include "admin/PasswordRecovery.h"

#include <QWidget>
#include <memory>

namespace Ui {
class frmSuperadmin;
}
class Database;

// Account Recovery: mails the administrator a one-time password, reports, closes.
class frmSuperadmin : public QWidget {
    Q_OBJECT
public:
    // The mail settings are read from programDir's Quillmere.ini and the environment per click.
    frmSuperadmin(Database& db, QString programDir);
    ~frmSuperadmin() override;

private slots:
    void cmdTrial_Click();
    void recoveryFinished(PasswordRecovery::Outcome outcome);

protected:
    // Stays open until the server has answered, so the outcome is always reported.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::frmSuperadmin> ui;
    Database& db_;
    QString programDir_;
    PasswordRecovery* recovery_ = nullptr;
};

#pragma once

#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

namespace Ui {
class frmLogin;
}
class Database;
struct ShiftRecord;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // programDir holds the mail settings recovery sends with, and the till's name; settings are
    // the shop's, for counting a drawer left open.
    frmLogin(Database& db, QString programDir, ShopSettings settings = {});
    ~frmLogin() override;

signals:
    // The account and password matched and the cashier's shift at this till is open; the window
    // closes next.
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
    // The shift part of a login: resume the cashier's own, deal with another's, or open one.
    void startShift(const Session& who);
    void closeOtherShift(const Session& who, const ShiftRecord& shift);
    void askForFloat(const Session& who, std::optional<double> carriedFloat);
    // The login window makes way for a shift window and comes back when it closes unfinished.
    void stepAside(QWidget* window);
    void finish(const Session& session);

    std::unique_ptr<Ui::frmLogin> ui;
    Database& db_;
    const QString programDir_;
    const ShopSettings settings_;
    const QString till_;
    QPointer<QWidget> step_;
    bool loggedIn_ = false;
};

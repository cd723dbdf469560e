#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmQuillmere;
}
class Database;

class frmQuillmere : public QWidget {
    Q_OBJECT
public:
    explicit frmQuillmere(Database& db);
    ~frmQuillmere() override;

    // A login succeeded: the cashier's name, the links the cashier may use, an enabled window.
    void showLoggedIn();

private slots:
    void timMain_Timer();
    void lblLogout_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmQuillmere> ui;
    Database& db_;
    QTimer* timMain;
};

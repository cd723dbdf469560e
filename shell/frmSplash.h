#pragma once

#include "store/ShopSettings.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmSplash;
}
class Database;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    // programDir is the shop's folder, handed on to the desk.
    frmSplash(Database& db, const ShopSettings& settings, QString programDir);
    ~frmSplash() override;

    qint16 SplashTicks = 0;

public slots:
    // One tick of Timer1; the third opens the main window and the login window.
    void Timer1_Timer();

private:
    void writeSettingsEntries();

    std::unique_ptr<Ui::frmSplash> ui;
    Database& db_;
    const ShopSettings settings_;
    const QString programDir_;
    QTimer* Timer1;
};

#pragma once

#include "hub/PcControl.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmAddPc;
}
class Database;

// Pairs PCs that dialled in with the shop's computers. Pairing is open while the window is, for
// two minutes at most; the cashier pairs a PC only after its code matched the PC's screen.
class frmAddPc : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenSeconds = 120;

    frmAddPc(Database& db, hub::PcControl& control);
    ~frmAddPc() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdPair_Click();
    void addCandidate(const hub::PairingCandidate& candidate);
    void showChosenCode();
    void tick();

private:
    void loadComputers();

    std::unique_ptr<Ui::frmAddPc> ui;
    Database& db_;
    QPointer<hub::PcControl> control_;
    QTimer* timer_;
    int secondsLeft_ = kOpenSeconds;
};

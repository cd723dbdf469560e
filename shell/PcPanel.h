#pragma once

#include "hub/PcControl.h"

#include <QGroupBox>
#include <QPointer>
#include <optional>

class Database;
class PcListModel;
class PcSync;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// The desk's "PCs" panel: each paired PC and its state, the commands for the chosen one, and the
// PCs' calls for the cashier (help asked, a usage interrupted by a restart).
class PcPanel : public QGroupBox {
    Q_OBJECT
public:
    PcPanel(Database& db, hub::PcControl& control, PcSync& sync, QWidget* parent = nullptr);

    // The paired PCs as the panel lists them.
    const PcListModel& pcs() const { return *model_; }

signals:
    void addPcRequested();

private:
    std::optional<QString> chosenComputer() const;
    void showCommands();
    void lockPc();
    void unlockPc();
    void messagePc();
    void logoffPc();
    void shutdownPc();
    void unpairPc();
    // Asks `question` (%1: the chosen computer); on Yes sends the command to that PC.
    void askThenSend(const QString& question, void (hub::PcControl::*command)(const QString&));
    bool confirm(const QString& question);
    void showHelpRequest(const QString& computer, const QString& text);
    void askToResume(const QString& computer, qint64 usageId);

    Database& db_;
    QPointer<hub::PcControl> control_;
    PcSync& sync_;
    PcListModel* model_;
    QListView* lisPcs;
    QPushButton* cmdLockPc;
    QPushButton* cmdUnlockPc;
    QLineEdit* txtPcMessage;
    QPushButton* cmdMessagePc;
    QPushButton* cmdLogoffPc;
    QPushButton* cmdShutdownPc;
    QPushButton* cmdUnpairPc;
    QPushButton* cmdAddPc;
    QLabel* lblPcNotice;
    QPushButton* cmdDismissNotice;
};

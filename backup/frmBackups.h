#pragma once

#include "backup/BackupWriter.h"
#include "store/ShopSettings.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmBackups;
}
class BackupService;
class Database;
class QProgressDialog;

// The administrator's backups: the list of them with what each holds, a backup now (here or to a
// folder such as a USB stick), and restoring one in place of the shop file.
class frmBackups : public QWidget {
    Q_OBJECT
public:
    // `db` is the till's own connection: closed while a backup takes the shop file's place, then
    // opened again on the new file.
    frmBackups(Database& db, backups::Plan plan);
    ~frmBackups() override;

signals:
    // A restore is about to close the till's connection: nothing may use it until `reopened`.
    void replacing();
    // The connection is open again on the restored file, with the shop settings it holds;
    // nobody is logged in to it yet.
    void reopened(const ShopSettings& settings);

private slots:
    void cmdBackupNow_Click();
    void cmdBackupTo_Click();
    void cmdRestore_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Stage { Idle, BackingUp, SavingCurrent, Replacing };

    void refresh();
    void showBackups(const QList<backups::BackupInfo>& found);
    void backedUp(const backups::Written& written);
    void failed(const QString& message);
    void replaced(const QString& failure);
    void setStage(Stage stage);
    void finishRestore();

    std::unique_ptr<Ui::frmBackups> ui;
    Database& db_;
    BackupService* service_;
    Stage stage_ = Stage::Idle;
    QString restoring_;
    QString note_;
    QPointer<QProgressDialog> restoreProgress_;
};

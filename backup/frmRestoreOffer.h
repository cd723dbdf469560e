#pragma once

#include "backup/BackupWriter.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmRestoreOffer;
}

// Offered when start-up refuses a damaged shop file and a good backup exists: the backup's own
// administrator password puts it in place; the damaged file is kept aside, never removed.
class frmRestoreOffer : public QDialog {
    Q_OBJECT
public:
    frmRestoreOffer(backups::Plan plan, backups::BackupInfo backup);
    ~frmRestoreOffer() override;

private slots:
    void cmdRestore_Click();

private:
    std::unique_ptr<Ui::frmRestoreOffer> ui;
    const backups::Plan plan_;
    const backups::BackupInfo backup_;
};

// The entry point for start-up once it has refused the shop file of `plan`: finds the newest good
// backup in the plan's folder and offers it. True when a backup took the file's place, so that
// start-up can begin again; false when there is none or the owner declined (nothing changed).
bool offerRestore(const backups::Plan& plan);

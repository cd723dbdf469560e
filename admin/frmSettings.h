#pragma once

#include "admin/SettingsForm.h"
#include "store/Session.h"
#include "store/ShopSettings.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmSettings;
}
class Database;
class frmAbout;

// The shop's settings record, with the help page and the About window.
class frmSettings : public QWidget {
    Q_OBJECT
public:
    // When the settings record is missing this reports it and ends the program; the window is
    // then not ready and must not be shown.
    // programDir holds the help page.
    // Saved for the session's account, which must be allowed to change settings.
    frmSettings(Database& db, const Session& session, QString programDir);
    ~frmSettings() override;

    bool isReady() const { return ready_; }

signals:
    // The record holds the new values.
    void saved(const ShopSettings& settings);

private slots:
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdAbout_Click();

private:
    bool ValidateData();
    SettingsForm readForm() const;
    void showForm(const SettingsForm& form);
    // Brings the field's tab to the front, then the field into focus.
    void focusField(QWidget* field);
    void settingsMissing();

    std::unique_ptr<Ui::frmSettings> ui;
    Database& db_;
    Session session_;
    QString programDir_;
    bool ready_ = false;
    QPointer<frmAbout> about_;
};

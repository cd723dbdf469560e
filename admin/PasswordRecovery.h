#pragma once

#include "admin/MailSender.h"
#include "admin/RecoveryMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Database;
struct AppConfig;

// The outgoing-mail settings of the program.
MailSettings mailSettingsFrom(const AppConfig& config);

// Mails the administrator a fresh one-time password. Its hash is stored, valid for 24 hours,
// only once the server has accepted the message; the current password keeps working.
class PasswordRecovery : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Sent, Refused, Failed };
    Q_ENUM(Outcome)

    static constexpr int kValidHours = kOneTimePasswordValidHours;

    PasswordRecovery(Database& db, MailSettings settings, QObject* parent = nullptr);
    ~PasswordRecovery() override;

    // Starts the send on a worker thread; finished() follows. False when it failed before
    // anything was sent (no administrator, unreadable accounts): the outcome is then Failed.
    bool start();
    bool isSending() const;
    // A short technical account of the last failure, without secrets (for diagnosis).
    QString detail() const { return detail_; }

signals:
    void finished(PasswordRecovery::Outcome outcome);

private:
    void mailFinished(const SendResult& result);
    Outcome storeOneTimePassword();

    Database& db_;
    MailSettings settings_;
    QString adminName_;
    QString oneTimeHash_;
    QString detail_;
    QPointer<MailSenderJob> job_;
};

/*
 * Runs the administrator's password recovery in two stages. start() finds the administrator, makes
 * a one-time password, keeps only its hash and the account name, and hands the mail to a
 * MailSenderJob. When the job reports back, mailFinished() stores the hash with an expiry, but
 * only if the server accepted the message. finished() carries the outcome, and detail_ holds the
 * text of the last failure.
 */
#include "admin/PasswordRecovery.h"

#include "admin/RecoveryMessage.h"
#include "store/AppConfig.h"
#include "store/Clock.h"
#include "store/PasswordHash.h"
#include "store/StoreError.h"
#include "store/Users.h"

// Copies the five outgoing-mail fields one to one.
MailSettings mailSettingsFrom(const AppConfig& config) {
    MailSettings settings;
    settings.url = config.smtpUrl;
    settings.user = config.smtpUser;
    settings.password = config.smtpPassword;
    settings.from = config.smtpFrom;
    settings.caFile = config.smtpCaFile;
    return settings;
}

PasswordRecovery::PasswordRecovery(Database& db, MailSettings settings, QObject* parent)
    : QObject(parent), db_(db), settings_(std::move(settings)) {}

PasswordRecovery::~PasswordRecovery() = default;

bool PasswordRecovery::isSending() const {
    return job_ && job_->isRunning();
}

bool PasswordRecovery::start() {
    // While a job object exists, running or finished, another start fails without touching
    // detail_.
    if (job_)
        return false;
    std::optional<UserRecord> admin;
    try {
        admin = users::findAdministrator(db_);
        if (!admin) {
            detail_ = QStringLiteral("no administrator account");
            return false;
        }
        // The plain password lives only in this scope and in the message; the member keeps just
        // its hash.
        const QString oneTime = generateOneTimePassword();
        oneTimeHash_ = password::hash(oneTime);
        adminName_ = admin->UserName;
        // The address is handed over as stored; the mail server judges it.
        job_ = new MailSenderJob(
            settings_, recoveryMessage(settings_.from, admin->Email, admin->UserName, oneTime),
            this);
    } catch (const StoreError& error) {
        detail_ = QString::fromUtf8(error.what());
        return false;
    }
    // The connection is made before the job starts, so its finished signal cannot go unobserved.
    connect(job_, &MailSenderJob::finished, this, &PasswordRecovery::mailFinished);
    job_->start();
    return true;
}

void PasswordRecovery::mailFinished(const SendResult& result) {
    detail_ = result.detail;
    // Any result other than Accepted or Refused stays Failed. detail_ is taken from the result
    // first and may be overwritten by the storing step.
    Outcome outcome = Outcome::Failed;
    if (result.outcome == SendResult::Accepted)
        outcome = storeOneTimePassword();
    else if (result.outcome == SendResult::Refused)
        outcome = Outcome::Refused;
    emit finished(outcome);
}

// A mailed password that could not be stored would not work; that is a failure, not a success.
PasswordRecovery::Outcome PasswordRecovery::storeOneTimePassword() {
    // The expiry is the current time in UTC plus kValidHours: 24 * 3600 = 86400 seconds, written
    // as ISO text.
    const QString expiry =
        Clock::current().now().toUTC().addSecs(qint64(kValidHours) * 3600).toString(Qt::ISODate);
    try {
        if (users::setOneTimePassword(db_, adminName_, {oneTimeHash_, expiry}) ==
            users::WriteResult::Done)
            return Outcome::Sent;
        // Any write other than Done fails the recovery, even though the mail has already gone out.
        detail_ = QStringLiteral("the administrator account is gone");
    } catch (const StoreError& error) {
        detail_ = QString::fromUtf8(error.what());
    }
    return Outcome::Failed;
}

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

struct MailSettings {
    QString url; // "smtp://host:587" (STARTTLS, required) or "smtps://host:465"
    QString user;
    QString password;
    QString from;
    QString caFile; // empty: the system's trusted certificates
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 60;
};

struct MailMessage {
    QString from;
    QString to;
    QString subject;
    QString body;
};

struct SendResult {
    // Accepted: the server took the message. Refused: the session was up (TLS, login) but the
    // server turned the message down. Failed: no usable session (connection, TLS, certificate,
    // login, time-out, bad input).
    enum Outcome { Accepted, Refused, Failed } outcome = Failed;
    QString detail; // short technical text, never containing the password
};
Q_DECLARE_METATYPE(SendResult)

// The full RFC 5322 message as it is uploaded, CR LF line ends, dated `date` and identified by
// `messageId`. Empty when a header value would contain a line break.
QByteArray composeMessage(const MailMessage& message, const QDateTime& date,
                          const QByteArray& messageId);

// A Date header's value: "Tue, 05 Mar 2024 09:07:03 +0530", English names in any locale.
QByteArray mailDate(const QDateTime& at);

// A Message-ID header's value unique to one message: "<random@domain>", the domain taken from the
// sender's address (as ASCII), "localhost" when that has none usable.
QByteArray newMessageId(const QString& senderAddress);

// How a finished libcurl transfer maps to an outcome: Refused only when the server answered a
// message command (MAIL FROM, RCPT TO, DATA or the end of data) with 4xx/5xx after TLS was up.
SendResult::Outcome classifyCurlResult(int curlCode, long responseCode, bool tlsEstablished);

// Sends one message over TLS with certificate checks; blocks until the server has answered or a
// time-out has passed. Safe to call from any thread.
SendResult sendMail(const MailSettings& settings, const MailMessage& message);

// Runs sendMail on a worker thread and emits finished() on the thread this object lives in, so a
// window never waits on the network. Deleting the job while it runs drops the result.
class MailSenderJob : public QObject {
    Q_OBJECT
public:
    MailSenderJob(const MailSettings& settings, const MailMessage& message,
                  QObject* parent = nullptr);
    ~MailSenderJob() override;

    // Call once, from the thread this object lives in.
    void start();
    bool isRunning() const { return running_; }

    // Sends still in progress in this process, including those of deleted jobs; lets shutdown
    // give them a bounded chance to finish.
    static int runningWorkers();

signals:
    void finished(const SendResult& result);

private:
    MailSettings settings_;
    MailMessage message_;
    bool started_ = false;
    bool running_ = false;
};

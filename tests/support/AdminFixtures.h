#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class Database;

// password::hash of `clear`, made once per test process: hashing is slow by design, and a stored
// account's hash need not differ from one test to the next.
QString hashedOnce(const QString& clear);

// Accounts for the administration tests: administrator "Admin" (password "Secret1", address
// admin@cafe.test) and cashiers "Kim" ("pass") and "O'Neil" ("quote'pw").
void addStandardAccounts(Database& db);

// A message as the test mail server received it.
struct ReceivedMail {
    QString mailFrom;
    QStringList rcptTos;
    bool tls = false;
    bool authenticated = false;
    QByteArray headers; // up to and including the CR LF that ends the last header
    QByteArray body;
    // How Python's standard mail parser, on the server, read the Date and Message-ID headers:
    // the date with its offset (invalid when unreadable or without a zone), the id, and every
    // defect it found in either header.
    QDateTime parsedDate;
    QString parsedMessageId;
    QStringList headerDefects;

    QByteArray header(const QByteArray& name) const;
};

// Test CAs and server certificates in a temporary folder, made with the openssl tool. Each
// call is false with a reason when openssl failed.
class TestCertificates {
public:
    // The CA "ca" and the certificate "server" for 127.0.0.1 it signed.
    bool make(QString* error);
    // A self-signed CA: name.pem and name.key.
    bool makeCa(const QString& name, QString* error);
    // A server certificate for `subjectAltName` (e.g. "IP:127.0.0.1"), signed by the CA "ca":
    // name.pem and name.key.
    bool makeServer(const QString& name, const QString& subjectAltName, QString* error);
    QString filePath(const QString& file) const { return dir_.filePath(file); }
    QString caFile() const { return filePath(QStringLiteral("ca.pem")); }
    QString certFile() const { return filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return filePath(QStringLiteral("server.key")); }

private:
    bool openssl(const QStringList& args, QString* error);
    QTemporaryDir dir_;
};

// tests/admin/smtp_server.py under Debian's /usr/bin/python3, recording into its own folder.
class TestSmtpServer {
public:
    static inline const char* kUser = "till-account";
    static inline const char* kPassword = "Tq7#sample-Pw";

    explicit TestSmtpServer(QString script);
    ~TestSmtpServer();

    // Starts with the given extra arguments and waits for READY; false with a reason.
    bool start(const QStringList& args, QString* error);
    void stop();
    int port() const { return port_; }
    // The folder the server records into; fresh for each TestSmtpServer.
    QString outDir() const { return outDir_.path(); }
    QList<ReceivedMail> received() const;

private:
    QString script_;
    QTemporaryDir outDir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// Points the program's mail settings (QUILLMERE_SMTP_*) somewhere for the life of the object.
class MailEnvironment {
public:
    MailEnvironment(const QString& url, const QString& caFile);
    ~MailEnvironment();

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> saved_;
};

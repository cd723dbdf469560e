/*
 * Support code for tests that need user accounts, TLS certificates, a local SMTP server and mail
 * settings. Accounts are inserted with password hashes computed once per process. Certificates
 * come from running openssl in a temporary folder, a CA first and then a server certificate it
 * signs. The SMTP server is a Python script run as a child process: its port is read from its
 * output, and its saved messages are parsed back from paired JSON and raw files. MailEnvironment
 * sets the mail environment variables for its lifetime and restores the previous values in its
 * destructor.
 */
#include "tests/support/AdminFixtures.h"

#include "store/PasswordHash.h"
#include "store/Users.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Hashing is slow, so each clear password is hashed once and the result is kept in a
// function-local static map shared by every caller in the process.
QString hashedOnce(const QString& clear) {
    static QHash<QString, QString> made;
    auto found = made.constFind(clear);
    if (found == made.constEnd())
        found = made.insert(clear, password::hash(clear));
    return *found;
}

// Inserts three accounts: one with flag "1" and a mail address, and two with flag "0", one of
// which has quotes in both its name and its password.
void addStandardAccounts(Database& db) {
    users::insert(db, {QStringLiteral("Admin"), hashedOnce(QStringLiteral("Secret1")),
                       QStringLiteral("admin@cafe.test"), QStringLiteral("1")});
    users::insert(db, {QStringLiteral("Kim"), hashedOnce(QStringLiteral("pass")), QString(),
                       QStringLiteral("0")});
    users::insert(db, {QStringLiteral("O'Neil"), hashedOnce(QStringLiteral("quote'pw")), QString(),
                       QStringLiteral("0")});
}

// Returns the text after "Name: " on the first matching line, minus a trailing carriage return
// from CRLF line ends. The match is case-sensitive, and an absent header gives an empty array.
QByteArray ReceivedMail::header(const QByteArray& name) const {
    for (const QByteArray& line : headers.split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).chopped(line.endsWith('\r') ? 1 : 0);
    }
    return {};
}

// Runs openssl in the certificate folder with both output channels merged, so the error text
// includes what openssl printed. A timeout, a crash and a non-zero exit all count as failure.
bool TestCertificates::openssl(const QStringList& args, QString* error) {
    if (!dir_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

// The CA must exist first because signing reads ca.pem and ca.key from the same folder; && stops
// at the first failure, whose message is left in error.
bool TestCertificates::make(QString* error) {
    return makeCa(QStringLiteral("ca"), error) &&
           makeServer(QStringLiteral("server"), QStringLiteral("IP:127.0.0.1"), error);
}

bool TestCertificates::makeCa(const QString& name, QString* error) {
    return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
                    "-subj", "/CN=Quillmere test " + name, "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"},
                   error);
}

bool TestCertificates::makeServer(const QString& name, const QString& subjectAltName,
                                  QString* error) {
    QFile ext(filePath(name + ".ext"));
    if (!ext.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + name + ".ext";
        return false;
    }
    ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
              subjectAltName.toLatin1() + "\n");
    ext.close();
    // A key and signing request are made first and then signed by the CA; -CAcreateserial lets
    // openssl create the serial file on first use.
    return openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                    "/CN=" + name},
                   error) &&
           openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out",
                    name + ".pem"},
                   error);
}

TestSmtpServer::TestSmtpServer(QString script) : script_(std::move(script)) {}

TestSmtpServer::~TestSmtpServer() {
    stop();
}

bool TestSmtpServer::start(const QStringList& args, QString* error) {
    // Stopping first lets start be called again, because any earlier server is shut down before a
    // new one is launched.
    stop();
    if (!outDir_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMERE_TEST_SMTP_PASSWORD"), QString::fromLatin1(kPassword));
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{script_, "--outdir", outDir_.path(), "--user", QString::fromLatin1(kUser)} +
            args);
    if (!process_->waitForStarted(10000)) {
        *error = QStringLiteral("cannot run /usr/bin/python3");
        return false;
    }
    // The script announces itself with a line "READY <port>". Lines are read until one appears,
    // the process exits, or 30 seconds pass.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        while (process_->canReadLine()) {
            const QByteArray line = process_->readLine().trimmed();
            if (line.startsWith("READY ")) {
                // mid(6) skips "READY ", so "READY 2525" gives port 2525; text that is not a
                // number gives 0, which is reported as failure.
                port_ = line.mid(6).toInt();
                if (port_ <= 0)
                    *error = QStringLiteral("smtp_server.py reported no port");
                return port_ > 0;
            }
        }
        if (process_->state() != QProcess::Running) {
            *error = QStringLiteral("smtp_server.py exited (needs Debian's python3-aiosmtpd)");
            return false;
        }
        // The wait is at least 1 ms, so a nearly expired deadline never passes 0 or a negative
        // time.
        process_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    *error = QStringLiteral("smtp_server.py did not get ready");
    return false;
}

void TestSmtpServer::stop() {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // Closing standard input is tried first, and the process is killed only if it has not
        // ended within 10 seconds.
        process_->closeWriteChannel();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

QList<ReceivedMail> TestSmtpServer::received() const {
    QList<ReceivedMail> result;
    const QDir out(outDir_.path());
    // Files are taken in name order; each .json file is paired with the .eml of the same base
    // name, chopped(5) dropping ".json", and a pair where either file cannot be opened is skipped.
    for (const QString& name : out.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile meta(out.filePath(name));
        QFile raw(out.filePath(name.chopped(5) + QStringLiteral(".eml")));
        if (!meta.open(QIODevice::ReadOnly) || !raw.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject json = QJsonDocument::fromJson(meta.readAll()).object();
        ReceivedMail mail;
        mail.mailFrom = json.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue& to : json.value(QStringLiteral("rcpt_tos")).toArray())
            mail.rcptTos += to.toString();
        mail.tls = json.value(QStringLiteral("tls")).toBool();
        mail.authenticated = json.value(QStringLiteral("authenticated")).toBool();
        const QJsonObject judged = json.value(QStringLiteral("headers")).toObject();
        mail.parsedDate =
            QDateTime::fromString(judged.value(QStringLiteral("date")).toString(), Qt::ISODate);
        mail.parsedMessageId = judged.value(QStringLiteral("message_id")).toString();
        for (const QJsonValue& defect : judged.value(QStringLiteral("defects")).toArray())
            mail.headerDefects += defect.toString();
        const QByteArray content = raw.readAll();
        // Headers end at the first blank line. The header part keeps its last CRLF and the body
        // starts after the four separator bytes; with no blank line, the whole content counts as
        // headers.
        const qsizetype split = content.indexOf("\r\n\r\n");
        mail.headers = split < 0 ? content : content.left(split + 2);
        mail.body = split < 0 ? QByteArray() : content.mid(split + 4);
        result += mail;
    }
    return result;
}

MailEnvironment::MailEnvironment(const QString& url, const QString& caFile) {
    const QList<QPair<const char*, QString>> values = {
        {"QUILLMERE_SMTP_URL", url},
        {"QUILLMERE_SMTP_USER", QString::fromLatin1(TestSmtpServer::kUser)},
        {"QUILLMERE_SMTP_PASSWORD", QString::fromLatin1(TestSmtpServer::kPassword)},
        {"QUILLMERE_SMTP_FROM", QStringLiteral("support@brackwell.test")},
        {"QUILLMERE_SMTP_CA", caFile},
    };
    for (const auto& [name, value] : values) {
        // The previous value is recorded before being overwritten, or nullopt if the variable was
        // unset, so the destructor can tell restoring from removing.
        saved_.append({name, qEnvironmentVariableIsSet(name)
                                 ? std::optional<QByteArray>(qgetenv(name))
                                 : std::nullopt});
        qputenv(name, value.toUtf8());
    }
}

MailEnvironment::~MailEnvironment() {
    // Each variable goes back to its recorded value, and one that was unset before is removed
    // again.
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

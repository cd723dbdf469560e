/*
 * Tests mail composition and delivery. It first checks recoveryMessage, generateOneTimePassword,
 * composeMessage, mailDate, newMessageId and classifyCurlResult on their own, then runs sendMail
 * against a local TestSmtpServer script that records what it accepts. Certificates are made once
 * in initTestCase. init gives each test a fresh server and work folder, startServer launches the
 * server with the test's options, and settingsFor points the client at its port. The last two
 * tests hold the server's final reply behind a gate file to show that MailSenderJob neither blocks
 * its caller nor stops when its object is deleted.
 */
#include "admin/MailSender.h"
#include "admin/RecoveryMessage.h"
#include "tests/support/AdminFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <curl/curl.h>

#include <ctime>

#include <memory>

namespace {

// Taken from the test server, so the client's login matches what the server accepts.
const QString accountUser = QString::fromLatin1(TestSmtpServer::kUser);
// Test-only secret; assertions below never print it.
const QString accountPassword = QString::fromLatin1(TestSmtpServer::kPassword);
// The From address; its domain is what the Message-ID checks below expect.
const QString supportAddress = QStringLiteral("support@brackwell.test");
const QString adminAddress = QStringLiteral("admin@cafe.test");

// The expected body, line by line. Tests join the lines with CR LF themselves.
QStringList recoveryLines(const QString& user, const QString& password) {
    return {"Hi " + user + ",",
            "",
            "You recently requested a one-time password for your Quillmere administrator "
            "account. It works for 24 hours.",
            "",
            "Username : " + user,
            "Password : " + password,
            "",
            "If you did not request a password reset, please ignore this email or reply to let "
            "us know.",
            "",
            "Thanks,",
            "Brackwell Lab Support Center"};
}

// Where two byte strings first differ, without showing their content (it may hold a password).
QByteArray whereDiffers(const QByteArray& actual, const QByteArray& expected) {
    // Example: "abc" against "abd" stops at 2 and gives "differs at byte 2 (sizes 3 and 3)". A
    // prefix stops at the shorter size.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    return "differs at byte " + QByteArray::number(i) + " (sizes " +
           QByteArray::number(actual.size()) + " and " + QByteArray::number(expected.size()) + ")";
}

// RFC 5322 day and month names are English whatever the user's locale.
class GermanLocale {
public:
    // Changes the process-wide default locale until the object dies.
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(saved_); }

private:
    // Members are built before the constructor body runs, so this captures the default locale that
    // was in force before the change.
    QLocale saved_;
};

// The local zone of this process, for the life of the object.
class LocalZone {
public:
    // Saves both the value and whether TZ was set at all. tzset() makes the C library read the new
    // TZ now.
    explicit LocalZone(const QByteArray& tz)
        : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~LocalZone() {
        // Unsets TZ rather than writing back an empty value, since an empty TZ is not the same as
        // having none.
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray saved_;
    bool had_;
};

} // namespace

// QtTest runs each private slot in declaration order, with init() before and cleanup() after each
// one.
class TestMailSender : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recoveryMessageText();
    void oneTimePassword();
    void nonAsciiSubjectIsEncoded();
    void dateIsEnglishWithItsOffset_data();
    void dateIsEnglishWithItsOffset();
    void messageIdNamesTheSendersDomain_data();
    void messageIdNamesTheSendersDomain();
    void classification_data();
    void classification();

    void deliversRecoveryMessage_data();
    void deliversRecoveryMessage();
    void datedAndIdentifiedAsTheServerExpects();
    void bodyArrivesIntact_data();
    void bodyArrivesIntact();
    void refusedMessage_data();
    void refusedMessage();
    void failedSession_data();
    void failedSession();
    void lineBreakInHeaderIsNotSent_data();
    void lineBreakInHeaderIsNotSent();

    void jobReportsOnCallingThread();
    void jobDeletedWhileSendingStillDelivers();

private:
    // Adds the default certificate and key unless the test's own arguments bring a --cert.
    void startServer(const QStringList& extraArgs);
    MailSettings settingsFor(const QString& scheme = QStringLiteral("smtp")) const;
    QList<ReceivedMail> delivered() const { return server_->received(); }
    QString certPath(const QString& file) const { return certificates_.filePath(file); }

    // Built once in initTestCase and shared by every test.
    TestCertificates certificates_;
    std::unique_ptr<QTemporaryDir> workDir_;
    // Replaced in every init(), so each test sees only its own deliveries.
    std::unique_ptr<TestSmtpServer> server_;
};

void TestMailSender::initTestCase() {
    QString error;
    // "ca" signs the certificates the delivering tests trust. "other-ca" gives a chain the client
    // must reject.
    QVERIFY2(certificates_.makeCa(QStringLiteral("ca"), &error), qPrintable(error));
    QVERIFY2(certificates_.makeCa(QStringLiteral("other-ca"), &error), qPrintable(error));
    QVERIFY2(
        certificates_.makeServer(QStringLiteral("server"), QStringLiteral("IP:127.0.0.1"), &error),
        qPrintable(error));
    QVERIFY2(certificates_.makeServer(QStringLiteral("wrongname"),
                                      QStringLiteral("DNS:mail.invalid"), &error),
             qPrintable(error));
}

void TestMailSender::init() {
    workDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir_->isValid());
    // A server of its own per test: each records into a fresh folder.
    server_ = std::make_unique<TestSmtpServer>(QStringLiteral(SMTP_SERVER_PY));
}

void TestMailSender::cleanup() {
    // Destroys the server before the work folder its gate file may lie in.
    server_.reset();
    workDir_.reset();
}

void TestMailSender::startServer(const QStringList& extraArgs) {
    QStringList args;
    if (!extraArgs.contains(QStringLiteral("--cert")))
        args += {"--cert", certPath("server.pem"), "--key", certPath("server.key")};
    QString error;
    QVERIFY2(server_->start(args + extraArgs, &error), qPrintable(error));
}

MailSettings TestMailSender::settingsFor(const QString& scheme) const {
    MailSettings settings;
    settings.url = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server_->port());
    settings.user = accountUser;
    settings.password = accountPassword;
    settings.from = supportAddress;
    // Trusts only the test CA, so a certificate from any other authority fails verification.
    settings.caFile = certPath(QStringLiteral("ca.pem"));
    settings.connectTimeoutSeconds = 10;
    settings.timeoutSeconds = 30;
    return settings;
}

void TestMailSender::recoveryMessageText() {
    // recoveryMessage takes the sender, the recipient, the account name and the plain one-time
    // password.
    const MailMessage m =
        recoveryMessage(supportAddress, adminAddress, QStringLiteral("Marta"), "Xy7kPq2RmN4z");
    QCOMPARE(m.from, supportAddress);
    QCOMPARE(m.to, adminAddress);
    QCOMPARE(m.subject, QStringLiteral("Quillmere - Password Reset"));
    const QStringList expected = recoveryLines(QStringLiteral("Marta"), "Xy7kPq2RmN4z");
    QCOMPARE(m.body.split(QStringLiteral("\r\n")), expected);
    QCOMPARE(m.body, expected.join(QStringLiteral("\r\n")));
    // The body has no trailing line break; the CR LF after the last line only appears in transit.
    QVERIFY(!m.body.endsWith(QLatin1Char('\n')));
}

void TestMailSender::oneTimePassword() {
    QString allowed;
    for (char c = 'A'; c <= 'Z'; ++c)
        allowed += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        allowed += QLatin1Char(c);
    for (char c = '0'; c <= '9'; ++c)
        allowed += QLatin1Char(c);
    // 26 + 26 + 10 = 62 characters, less the six look-alikes, leaves 56.
    for (QChar lookAlike : QStringLiteral("0Oo1lI"))
        allowed.remove(lookAlike);

    QSet<QString> seen;
    QSet<QChar> used;
    for (int i = 0; i < 500; ++i) {
        const QString password = generateOneTimePassword();
        QCOMPARE(password.size(), 12);
        for (QChar c : password) {
            QVERIFY2(allowed.contains(c), "character outside the unambiguous alphabet");
            used.insert(c);
        }
        seen.insert(password);
    }
    // All 500 passwords must be distinct.
    QCOMPARE(seen.size(), 500);
    // 6000 draws over 56 characters: a character that never shows up is not being drawn at all.
    QCOMPARE(used.size(), allowed.size());
}

void TestMailSender::nonAsciiSubjectIsEncoded() {
    const QString subject =
        QStringLiteral("Passwort zurücksetzen – Quillmere Café Übersicht für Ärztinnen ¥€");
    const QByteArray message =
        composeMessage({supportAddress, adminAddress, subject, QStringLiteral("x")},
                       QDateTime::currentDateTime(), newMessageId(supportAddress));
    // 11 is the length of "\r\nSubject: ". A missing header makes indexOf return -1 and start 10,
    // and a header at the very start gives 11, so start > 11 requires a Subject line after some
    // earlier header.
    const qsizetype start = message.indexOf("\r\nSubject: ") + 11;
    QVERIFY(start > 11);
    // Folded header: continuation lines start with a space.
    QByteArray field;
    qsizetype end = start;
    // Joins the physical lines of the field without their CR LF. The loop stops when the next line
    // does not begin with a space.
    while (true) {
        const qsizetype lineEnd = message.indexOf("\r\n", end);
        field += message.mid(end, lineEnd - end);
        end = lineEnd + 2;
        if (message.at(end) != ' ')
            break;
    }
    QString decoded;
    const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)"));
    auto it = word.globalMatch(QString::fromLatin1(field));
    int words = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // 75 characters is the limit RFC 2047 sets for one encoded word.
        QVERIFY2(match.capturedLength() <= 75, "encoded word longer than 75 characters");
        decoded += QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1()));
        ++words;
    }
    // More than one word shows the long subject was split rather than packed into one word.
    QVERIFY(words > 1);
    QCOMPARE(decoded, subject);
    // Every byte of the sent field must be printable ASCII, with no raw UTF-8.
    for (char c : field)
        QVERIFY(c >= 0x20 && c < 0x7f);
}

void TestMailSender::dateIsEnglishWithItsOffset_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QByteArray>("expected");
    // The offset is given in minutes; 330 becomes 19800 seconds, which prints as +0530.
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int offsetMinutes) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::OffsetFromUTC, offsetMinutes * 60);
    };
    QTest::newRow("half-hour zone east")
        << at(2024, 3, 5, 9, 7, 3, 330) << QByteArray("Tue, 05 Mar 2024 09:07:03 +0530");
    QTest::newRow("zone west, year's last second")
        << at(2024, 12, 29, 23, 59, 59, -180) << QByteArray("Sun, 29 Dec 2024 23:59:59 -0300");
    QTest::newRow("UTC") << at(2025, 5, 1, 0, 0, 0, 0)
                         << QByteArray("Thu, 01 May 2025 00:00:00 +0000");
}

void TestMailSender::dateIsEnglishWithItsOffset() {
    QFETCH(QDateTime, at);
    QFETCH(QByteArray, expected);
    // Under a German locale, day and month names must still come out in English.
    GermanLocale german;
    QCOMPARE(mailDate(at), expected);
    const QByteArray message =
        composeMessage({supportAddress, adminAddress, "s", "b"}, at, "<x@y>");
    // The Date line must be the very first header of the composed message.
    QVERIFY(message.startsWith("Date: " + expected + "\r\n"));
}

void TestMailSender::messageIdNamesTheSendersDomain_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("domain");
    QTest::newRow("plain address") << supportAddress << "brackwell.test";
    // The domain is taken from inside the angle brackets and lowercased.
    QTest::newRow("name and address") << "Support Desk <help@Mail.Brackwell.test>"
                                      << "mail.brackwell.test";
    // A non-ASCII domain must appear in its ASCII (xn--) form.
    QTest::newRow("international domain") << "hilfe@bücher.example"
                                          << "xn--bcher-kva.example";
    // A sender with no usable domain falls back to localhost.
    QTest::newRow("no domain") << "support"
                               << "localhost";
    QTest::newRow("unusable domain") << "support@bad domain"
                                     << "localhost";
    QTest::newRow("empty sender") << ""
                                  << "localhost";
}

void TestMailSender::messageIdNamesTheSendersDomain() {
    QFETCH(QString, sender);
    QFETCH(QString, domain);
    // Each id must be 32 lowercase hex digits, then @ and the domain.
    const QRegularExpression form(QStringLiteral("^<([0-9a-f]{32})@(.+)>$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QRegularExpressionMatch id = form.match(QString::fromLatin1(newMessageId(sender)));
        QVERIFY2(id.hasMatch(), qPrintable(id.captured(0)));
        QCOMPARE(id.captured(2), domain);
        seen.insert(id.captured(1));
    }
    // 200 ids in a row must all differ.
    QCOMPARE(seen.size(), 200);
}

void TestMailSender::classification_data() {
    QTest::addColumn<int>("code");
    // The last SMTP reply code. The tls column says whether the session had reached TLS.
    QTest::addColumn<long>("reply");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("expected");

    // In these rows, Refused means a 4xx or 5xx reply after TLS along with a send, receive or
    // reply error. The same reply before TLS, a login or HELO refusal, a time-out, a missing reply
    // or a 250 all give Failed.
    QTest::newRow("accepted") << int(CURLE_OK) << 250L << true << int(SendResult::Accepted);
    QTest::newRow("recipient refused")
        << int(CURLE_SEND_ERROR) << 550L << true << int(SendResult::Refused);
    QTest::newRow("recipient deferred")
        << int(CURLE_SEND_ERROR) << 451L << true << int(SendResult::Refused);
    QTest::newRow("refused after data")
        << int(CURLE_WEIRD_SERVER_REPLY) << 554L << true << int(SendResult::Refused);
    QTest::newRow("closing with 421")
        << int(CURLE_RECV_ERROR) << 421L << true << int(SendResult::Refused);
    QTest::newRow("greeting refused before TLS")
        << int(CURLE_WEIRD_SERVER_REPLY) << 554L << false << int(SendResult::Failed);
    QTest::newRow("connection dropped")
        << int(CURLE_SEND_ERROR) << 0L << true << int(SendResult::Failed);
    QTest::newRow("dropped after a 250")
        << int(CURLE_RECV_ERROR) << 250L << true << int(SendResult::Failed);
    QTest::newRow("login denied") << int(CURLE_LOGIN_DENIED) << 535L << true
                                  << int(SendResult::Failed);
    QTest::newRow("no STARTTLS") << int(CURLE_USE_SSL_FAILED) << 250L << false
                                 << int(SendResult::Failed);
    QTest::newRow("certificate") << int(CURLE_PEER_FAILED_VERIFICATION) << 220L << false
                                 << int(SendResult::Failed);
    QTest::newRow("time-out") << int(CURLE_OPERATION_TIMEDOUT) << 354L << true
                              << int(SendResult::Failed);
    QTest::newRow("cannot connect")
        << int(CURLE_COULDNT_CONNECT) << 0L << false << int(SendResult::Failed);
    QTest::newRow("HELO refused") << int(CURLE_REMOTE_ACCESS_DENIED) << 550L << true
                                  << int(SendResult::Failed);
}

void TestMailSender::classification() {
    QFETCH(int, code);
    QFETCH(long, reply);
    QFETCH(bool, tls);
    QFETCH(int, expected);
    // The enum is compared as int, because the data columns hold plain ints.
    QCOMPARE(int(classifyCurlResult(code, reply, tls)), expected);
}

void TestMailSender::deliversRecoveryMessage_data() {
    QTest::addColumn<QString>("tlsMode");
    QTest::addColumn<QString>("scheme");
    // STARTTLS upgrades a plain smtp connection; implicit TLS starts encrypted on smtps.
    QTest::newRow("STARTTLS") << "starttls"
                              << "smtp";
    QTest::newRow("implicit TLS") << "implicit"
                                  << "smtps";
}

void TestMailSender::deliversRecoveryMessage() {
    QFETCH(QString, tlsMode);
    QFETCH(QString, scheme);
    startServer({"--tls", tlsMode});

    // A non-ASCII name puts UTF-8 into the 8bit body.
    const QString user = QStringLiteral("Zoë Admin");
    const QString otp = generateOneTimePassword();
    const SendResult result =
        sendMail(settingsFor(scheme), recoveryMessage(supportAddress, adminAddress, user, otp));
    // Checked before the outcome, so the detail text is tested even when the send succeeds.
    QVERIFY2(!result.detail.contains(accountPassword), "detail reveals the account password");
    QVERIFY2(result.outcome == SendResult::Accepted, qPrintable(result.detail));

    const QList<ReceivedMail> mails = delivered();
    QCOMPARE(mails.size(), 1);
    const ReceivedMail& mail = mails.first();
    QCOMPARE(mail.mailFrom, supportAddress);
    QCOMPARE(mail.rcptTos, QStringList{adminAddress});
    // Delivery must have used TLS and a login in both modes.
    QVERIFY(mail.tls);
    QVERIFY(mail.authenticated);
    QCOMPARE(mail.header("From"), supportAddress.toUtf8());
    QCOMPARE(mail.header("To"), adminAddress.toUtf8());
    QCOMPARE(mail.header("Subject"), QByteArray("Quillmere - Password Reset"));
    QCOMPARE(mail.header("MIME-Version"), QByteArray("1.0"));
    QCOMPARE(mail.header("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
    QCOMPARE(mail.header("Content-Transfer-Encoding"), QByteArray("8bit"));
    const QDateTime date =
        QDateTime::fromString(QString::fromLatin1(mail.header("Date")), Qt::RFC2822Date);
    QVERIFY2(date.isValid(), mail.header("Date").constData());
    // Only a loose bound; the date test proper is datedAndIdentifiedAsTheServerExpects.
    QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTime())) < 24 * 3600);
    // Every header line must end in CR before its LF.
    for (const QByteArray& line : mail.headers.split('\n'))
        QVERIFY2(line.isEmpty() || line.endsWith('\r'), "header line without CR LF");

    // The CR LF after the last line is the one SMTP's end-of-data marker adds.
    const QByteArray expected = recoveryLines(user, otp).join("\r\n").toUtf8() + "\r\n";
    // QVERIFY2 with whereDiffers instead of QCOMPARE, so a failure never prints the one-time
    // password.
    QVERIFY2(mail.body == expected, whereDiffers(mail.body, expected).constData());
}

// Two mails through the real server, under a German locale in a half-hour zone: the server's
// own mail parser reads each Date and Message-ID without a defect, and the ids differ.
void TestMailSender::datedAndIdentifiedAsTheServerExpects() {
    startServer({"--tls", "starttls"});
    GermanLocale german;
    // A POSIX TZ string: the name IST, and -5:30 meaning five and a half hours ahead of UTC.
    LocalZone zone("IST-5:30");
    const QRegularExpression dateForm(QStringLiteral(
        "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|"
        "Dec) [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} \\+0530$"));
    const QRegularExpression idForm(QStringLiteral("^<[0-9a-f]{32}@brackwell\\.test>$"));

    for (int i = 0; i < 2; ++i) {
        const SendResult result = sendMail(
            settingsFor(), recoveryMessage(supportAddress, adminAddress, QStringLiteral("Marta"),
                                           generateOneTimePassword()));
        QVERIFY2(result.outcome == SendResult::Accepted, qPrintable(result.detail));
    }
    const QList<ReceivedMail> mails = delivered();
    QCOMPARE(mails.size(), 2);
    for (const ReceivedMail& mail : mails) {
        QCOMPARE(mail.headerDefects, QStringList());
        const QString date = QString::fromLatin1(mail.header("Date"));
        QVERIFY2(dateForm.match(date).hasMatch(), qPrintable(date));
        QVERIFY2(mail.parsedDate.isValid(), qPrintable(date));
        // 5 * 3600 + 30 * 60 = 19800 seconds, the +0530 the date pattern requires.
        QCOMPARE(mail.parsedDate.offsetFromUtc(), 5 * 3600 + 30 * 60);
        // The parsed date must lie within two minutes of now, so the offset was applied to the
        // right clock time.
        QVERIFY(qAbs(mail.parsedDate.secsTo(QDateTime::currentDateTimeUtc())) < 120);
        const QString id = QString::fromLatin1(mail.header("Message-ID"));
        QVERIFY2(idForm.match(id).hasMatch(), qPrintable(id));
        // The server's parser must read the same id as the raw header holds.
        QCOMPARE(mail.parsedMessageId, id);
    }
    QVERIFY(mails[0].header("Message-ID") != mails[1].header("Message-ID"));
}

void TestMailSender::bodyArrivesIntact_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("received");

    // SMTP's dot-stuffing must be undone on arrival, so lines starting with dots arrive exactly as
    // written.
    QTest::newRow("lines starting with dots") << QStringLiteral("Hi\r\n.hidden\r\n..two\r\nend")
                                              << QByteArray("Hi\r\n.hidden\r\n..two\r\nend\r\n");
    // A lone dot line would otherwise end the data early and cut the message.
    QTest::newRow("a lone dot line")
        << QStringLiteral("first\r\n.\r\nlast") << QByteArray("first\r\n.\r\nlast\r\n");
    QTest::newRow("first line a dot")
        << QStringLiteral(".\r\nafter") << QByteArray(".\r\nafter\r\n");
    // Bare LF and bare CR are each turned into CR LF.
    QTest::newRow("bare LF and CR become CR LF")
        << QStringLiteral("a\nb\rc\r\nd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    // A body that already ends in CR LF must not get a second one.
    QTest::newRow("own trailing CR LF kept once")
        << QStringLiteral("line\r\n") << QByteArray("line\r\n");
    QTest::newRow("UTF-8 text") << QStringLiteral("Grüße – ¥ 😀")
                                << QStringLiteral("Grüße – ¥ 😀\r\n").toUtf8();
}

void TestMailSender::bodyArrivesIntact() {
    QFETCH(QString, body);
    QFETCH(QByteArray, received);
    startServer({"--tls", "starttls"});

    const SendResult result =
        sendMail(settingsFor(), {supportAddress, adminAddress, QStringLiteral("Body check"), body});
    QVERIFY2(result.outcome == SendResult::Accepted, qPrintable(result.detail));
    const QList<ReceivedMail> mails = delivered();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().body, received);
}

void TestMailSender::refusedMessage_data() {
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("replyCode");

    // Each row makes the server refuse at a different stage; the second column is the reply code
    // the detail must quote.
    QTest::newRow("recipient refused") << QStringList{"--refuse-rcpt"} << "550";
    QTest::newRow("recipient deferred")
        << QStringList{"--refuse", "rcpt", "--reply", "451 try again later"} << "451";
    QTest::newRow("sender refused") << QStringList{"--refuse", "mail"} << "553";
    QTest::newRow("refused after the data") << QStringList{"--refuse", "data"} << "554";
}

void TestMailSender::refusedMessage() {
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, replyCode);
    startServer(QStringList{"--tls", "starttls"} + serverArgs);

    const SendResult result = sendMail(settingsFor(), recoveryMessage(supportAddress, adminAddress,
                                                                      QStringLiteral("Marta"),
                                                                      generateOneTimePassword()));
    QVERIFY2(!result.detail.contains(accountPassword), "detail reveals the account password");
    QVERIFY2(result.outcome == SendResult::Refused, qPrintable(result.detail));
    QVERIFY2(result.detail.contains(replyCode), qPrintable(result.detail));
    // A refused message must leave nothing delivered.
    QVERIFY(delivered().isEmpty());
}

void TestMailSender::failedSession_data() {
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("stopServerFirst");

    // File names relative to the certificates folder; an empty name means no CA file.
    const QString ca = QStringLiteral("ca.pem");
    const QString right = accountPassword;
    const QStringList starttls{"--tls", "starttls"};

    QTest::newRow("wrong password") << starttls << "smtp" << ca << "not-the-password" << false;
    // An empty password must also fail the login.
    QTest::newRow("no password configured") << starttls << "smtp" << ca << "" << false;
    QTest::newRow("nothing listening") << starttls << "smtp" << ca << right << true;
    QTest::newRow("server offers no TLS")
        << QStringList{"--tls", "none"} << "smtp" << ca << right << false;
    // With no CA file the client relies on the system CAs, which do not include the test CA.
    QTest::newRow("untrusted certificate, system CAs") << starttls << "smtp"
                                                       << "" << right << false;
    QTest::newRow("certificate from another CA") << starttls << "smtp"
                                                 << "other-ca.pem" << right << false;
    QTest::newRow("certificate for another name")
        << QStringList{"--tls",  "starttls",
                       "--cert", certPath("wrongname.pem"),
                       "--key",  certPath("wrongname.key")}
        << "smtp" << ca << right << false;
    QTest::newRow("implicit TLS, untrusted certificate")
        << QStringList{"--tls", "implicit"} << "smtps"
        << "" << right << false;
    // The client expects TLS at once, but this server first sends a plain greeting.
    QTest::newRow("implicit TLS expected, server speaks plain")
        << starttls << "smtps" << ca << right << false;
    // A scheme other than smtp or smtps must fail.
    QTest::newRow("not an SMTP URL") << starttls << "http" << ca << right << false;
    QTest::newRow("server never answers")
        << QStringList{"--silent"} << "smtp" << ca << right << false;
    // The server gives up after 30 s; a client that honours its 3 s time-out has hung up by then.
    const QStringList heldReply = starttls + QStringList{"--gate", "/nonexistent/quillmere-gate"} +
                                  QStringList{"--gate-limit", "30"};
    QTest::newRow("server holds its reply to the data")
        << heldReply << "smtp" << ca << right << false;
    // The server answers its greeting with 554 and does nothing more.
    QTest::newRow("greeting refused before TLS")
        << QStringList{"--greet-only", "554 no service here"} << "smtp" << ca << right << false;
}

void TestMailSender::failedSession() {
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, scheme);
    QFETCH(QString, caFile);
    QFETCH(QString, password);
    QFETCH(bool, stopServerFirst);
    startServer(serverArgs);

    MailSettings settings = settingsFor(scheme);
    // An empty name gives an empty caFile rather than the certificates folder's own path.
    settings.caFile = caFile.isEmpty() ? QString() : certPath(caFile);
    settings.password = password;
    settings.timeoutSeconds = 3; // ends the silent-server case; the others fail long before
    // Stopped after start, so the port is known but nothing is listening on it.
    if (stopServerFirst)
        server_->stop();

    const SendResult result =
        sendMail(settings, recoveryMessage(supportAddress, adminAddress, QStringLiteral("Marta"),
                                           generateOneTimePassword()));
    QVERIFY2(!result.detail.contains(accountPassword), "detail reveals the account password");
    // Every string contains the empty string, so an empty password is skipped here.
    QVERIFY2(password.isEmpty() || !result.detail.contains(password),
             "detail reveals the given password");
    QVERIFY2(result.outcome == SendResult::Failed, qPrintable(result.detail));
    QVERIFY(!result.detail.isEmpty());
    // No file may appear in the server's output folder, not even a partial message.
    const QStringList recorded = QDir(server_->outDir()).entryList(QDir::Files);
    QVERIFY2(recorded.isEmpty(), qPrintable(recorded.join(QLatin1Char(' '))));
}

void TestMailSender::lineBreakInHeaderIsNotSent_data() {
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("from");

    const QString subject = QStringLiteral("Quillmere - Password Reset");
    // In each row, one of the to, subject or from fields carries CR, LF or both.
    QTest::newRow("recipient with CR LF")
        << adminAddress + "\r\nBcc: victim@elsewhere.test" << subject << supportAddress;
    QTest::newRow("recipient with RCPT smuggled")
        << adminAddress + ">\r\nRCPT TO:<victim@elsewhere.test" << subject << supportAddress;
    QTest::newRow("subject with LF")
        << adminAddress << subject + "\nBcc: victim@elsewhere.test" << supportAddress;
    QTest::newRow("sender with CR") << adminAddress << subject << supportAddress + "\rX: y";
}

void TestMailSender::lineBreakInHeaderIsNotSent() {
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, from);
    startServer({"--tls", "starttls"});

    MailSettings settings = settingsFor();
    settings.from = from;
    const SendResult result = sendMail(settings, {from, to, subject, QStringLiteral("body")});
    // The send must fail as a whole and nothing may arrive, not even a message without the extra
    // line.
    QVERIFY2(result.outcome == SendResult::Failed, qPrintable(result.detail));
    QVERIFY(delivered().isEmpty());
}

void TestMailSender::jobReportsOnCallingThread() {
    const QString gate = workDir_->filePath(QStringLiteral("gate"));
    startServer({"--tls", "starttls", "--gate", gate});

    // The server holds its final reply until the gate file exists, and only this thread's
    // event loop opens it; a job that blocked its caller would run into the client time-out.
    MailSettings settings = settingsFor();
    // Longer than the 200 ms before the gate opens, so only a job that blocks this thread would
    // run into the time-out.
    settings.timeoutSeconds = 20;
    const QString otp = generateOneTimePassword();
    MailSenderJob job(settings,
                      recoveryMessage(supportAddress, adminAddress, QStringLiteral("Marta"), otp));
    QThread* reportedOn = nullptr;
    // Records which thread runs the slot; with this as context, the lambda runs on the test's own
    // thread.
    connect(&job, &MailSenderJob::finished, this,
            [&reportedOn] { reportedOn = QThread::currentThread(); });
    QSignalSpy spy(&job, &MailSenderJob::finished);
    bool gateOpened = false;
    // This timer fires only while this thread's event loop runs, which happens inside spy.wait().
    QTimer::singleShot(200, this, [&] {
        QFile file(gate);
        gateOpened = file.open(QIODevice::WriteOnly);
    });

    job.start();
    // start() must return while the send is still under way.
    QVERIFY(job.isRunning());
    QVERIFY(spy.wait(60000));
    QVERIFY(gateOpened);
    QCOMPARE(spy.count(), 1);
    // finished must be delivered on the test's own thread, not the worker's.
    QCOMPARE(reportedOn, QThread::currentThread());
    QVERIFY(!job.isRunning());
    // The first emission's first argument, read back as a SendResult.
    const SendResult result = spy.first().first().value<SendResult>();
    QVERIFY2(result.outcome == SendResult::Accepted, qPrintable(result.detail));
    QCOMPARE(delivered().size(), 1);
    QVERIFY(delivered().first().body.contains(("Password : " + otp).toUtf8()));
}

void TestMailSender::jobDeletedWhileSendingStillDelivers() {
    const QString gate = workDir_->filePath(QStringLiteral("gate"));
    startServer({"--tls", "starttls", "--gate", gate});

    // The job gets a short message of its own; only the delivery count matters here.
    auto* job = new MailSenderJob(
        settingsFor(), {supportAddress, adminAddress, QStringLiteral("Late"), QStringLiteral("x")});
    job->start();
    // Deleted before the gate opens, so the worker is still waiting for the server's final reply.
    delete job;
    QFile file(gate);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // QTRY polls and runs the event loop for up to 30 s, which lets the worker finish delivering.
    QTRY_COMPARE_WITH_TIMEOUT(delivered().size(), 1, 30000);
    // All workers must end after the send, even though their job object is gone.
    QTRY_COMPARE_WITH_TIMEOUT(MailSenderJob::runningWorkers(), 0, 30000);
}

// Starts a QCoreApplication with no GUI and runs every slot of the class.
QTEST_GUILESS_MAIN(TestMailSender)
#include "test_mailsender.moc"

/*
 * Drives the administrator account-recovery window end to end against a local scripted SMTP
 * server. Each test starts the server with its own flags and writes the mail settings into the ini
 * file of a fresh temporary program folder. It then opens the recovery window from the login
 * window's button and presses send. ScriptedMessageBoxes records each message box instead of
 * showing it, so the test reads the single outcome message. The server's received() list and the
 * administrator's row in tblUsers then show whether a mail went out, and whether a one-time
 * password hash was stored and later used at login.
 */
#include "admin/frmSuperadmin.h"
#include "shell/Login.h"
#include "shell/frmLogin.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/Statement.h"
#include "store/Users.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ShiftWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// The whole information text expected after a successful send. Tests compare it as a complete
// string, so any change to the window's wording must be repeated here.
const QString kSent = QStringLiteral("Email was sent successfully! Please check your inbox. If you "
                                     "couldn't find it please check the Spam Folder.");
// Written into Mail/From. The successful test expects it back both as the envelope sender and as
// the From header of the received mail.
const QString kSupport = QStringLiteral("support@brackwell.test");
// adminRow reads these columns by position: 0 is the password hash, 1 the one-time hash, 2 the
// one-time expiry. Reordering them breaks adminRow.
const QByteArray kAdminHashColumns = "SELECT Password, OneTimePassword, OneTimeExpiry FROM tblUsers"
                                     " WHERE UserName = 'Admin'";

// A snapshot of the administrator's row. oneTimeIsNull comes from the column's NULL state rather
// than its text, so "no pending one-time password" is checked directly.
struct AdminRow {
    QString password;
    QString oneTimeHash;
    QString oneTimeExpiry;
    bool oneTimeIsNull = true;
};

// Reads only the first matching row. A missing administrator row records a test failure.
AdminRow adminRow(Database& db) {
    Statement query(db, kAdminHashColumns.constData());
    if (!query.next())
        QTest::qFail("no administrator row", __FILE__, __LINE__);
    return {query.text(0), query.text(1), query.text(2), query.isNull(1)};
}

// Rebuilds the full expected body from the captured password, so every other line is compared
// verbatim. Lines are joined with CR LF, and one more CR LF is appended at the end.
QByteArray expectedBody(const QString& oneTimePassword) {
    const QStringList lines = {
        "Hi Admin,",
        "",
        "You recently requested a one-time password for your Quillmere administrator "
        "account. It works for 24 hours.",
        "",
        "Username : Admin",
        "Password : " + oneTimePassword,
        "",
        "If you did not request a password reset, please ignore this email or reply to let us "
        "know.",
        "",
        "Thanks,",
        "Brackwell Lab Support Center"};
    // The last CR LF is the one the end-of-data marker adds.
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}
} // namespace

class RecoveryTest : public WindowTest {
    Q_OBJECT

    TestCertificates certificates;
    // A new server object is made in init for each test, so one test's flags, such as refusing
    // recipients or holding answers, never reach another test.
    std::unique_ptr<TestSmtpServer> server;
    std::unique_ptr<QTemporaryDir> programFolder;
    // The fixed clock makes the stored expiry predictable: the test compares it with clock->now()
    // plus one day.
    std::unique_ptr<FixedClock> clock;
    frmQuillmere* desk = nullptr;
    frmLogin* login = nullptr;

    // Appends the test certificate and key to every set of flags, so the server can offer TLS
    // whenever its flags ask for it. If the server fails to start, its error text becomes the
    // failure message.
    void startServer(const QStringList& args) {
        QString error;
        QVERIFY2(server->start(args + QStringList{"--cert", certificates.certFile(), "--key",
                                                  certificates.keyFile()},
                               &error),
                 qPrintable(error));
    }
    // The program's mail settings, as an operator writes them into Quillmere.ini.
    void configureMail(const QString& url) {
        // The folder is the same one handed to the desk in init, so the program reads exactly
        // these values.
        QSettings ini(QDir(programFolder->path()).filePath(QStringLiteral("Quillmere.ini")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("Mail/Url"), url);
        // The server's own expected credentials, which is why a delivered mail reports
        // authenticated.
        ini.setValue(QStringLiteral("Mail/User"), QString::fromLatin1(TestSmtpServer::kUser));
        ini.setValue(QStringLiteral("Mail/Password"),
                     QString::fromLatin1(TestSmtpServer::kPassword));
        ini.setValue(QStringLiteral("Mail/From"), kSupport);
        // Points at the test CA, so the server's certificate verifies during STARTTLS.
        ini.setValue(QStringLiteral("Mail/CaFile"), certificates.caFile());
        ini.sync();
        // Syncing and checking the status stops the test before any send if the file could not be
        // written.
        QCOMPARE(ini.status(), QSettings::NoError);
    }
    QString serverUrl() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(server->port()); }

    // Clicks the login window's recovery button and returns whichever recovery window is visible.
    // A second click while one is open returns that same window.
    frmSuperadmin* openRecovery() {
        QTest::mouseClick(child<QPushButton>(login, "cmdRecovery"), Qt::LeftButton);
        return visibleWindow<frmSuperadmin>();
    }
    // Clicks the button and waits (bounded) for the outcome's message.
    void sendFrom(frmSuperadmin* recovery, ScriptedMessageBoxes& boxes) {
        // Checks the window title and the send button before clicking. It then waits up to 90
        // seconds for a box and requires exactly one, with the program title and only an Ok
        // button; the caller checks the icon and text.
        QCOMPARE(recovery->windowTitle(), QStringLiteral("Account Recovery"));
        auto* button = child<QPushButton>(recovery, "cmdTrial");
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Send &Recovery Email"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), 90000);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().buttons, Buttons::Ok);
    }
    void typeLogin(const QString& name, const QString& password) {
        shiftwindows::typeLogin(login, name, password);
        shiftwindows::answerOpenShift();
    }

private slots:
    // Unsets the mail environment variables once, so only the ini file, or a MailEnvironment in a
    // single test, supplies the mail settings. The certificates are made once and shared by every
    // test.
    void initTestCase() {
        prepareTestProcess();
        for (const char* name :
             {"QUILLMERE_SMTP_URL", "QUILLMERE_SMTP_USER", "QUILLMERE_SMTP_PASSWORD",
              "QUILLMERE_SMTP_FROM", "QUILLMERE_SMTP_CA"})
            qunsetenv(name);
        QString error;
        QVERIFY2(certificates.make(&error), qPrintable(error));
    }

    // Each test starts with an unstarted server, an empty program folder, a fixed local clock, the
    // standard accounts and a desk showing its login window. The login window is made active so
    // clicks reach it.
    void init() {
        server = std::make_unique<TestSmtpServer>(QStringLiteral(SMTP_SERVER_PY));
        programFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(programFolder->isValid());
        clock = std::make_unique<FixedClock>(
            QDateTime(QDate(2024, 3, 10), QTime(23, 30, 15), Qt::LocalTime));
        addStandardAccounts(db());
        desk = new frmQuillmere(db(), ShopSettings{}, programFolder->path());
        desk->show();
        desk->askForLogin();
        login = visibleWindow<frmLogin>();
        QApplication::setActiveWindow(login);
    }
    // Windows go first, then the server is stopped. The folder is dropped last, after the windows
    // that were given its path.
    void cleanup() {
        WindowTest::cleanup();
        server->stop();
        clock.reset();
        programFolder.reset();
    }

    void mailsAOneTimePasswordThatLogsIn() {
        // STARTTLS is offered here, so the mail must arrive over TLS.
        startServer({"--tls", "starttls"});
        configureMail(serverUrl());
        const AdminRow before = adminRow(db());
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> recovery = openRecovery();
        QVERIFY(recovery);
        // A non-breaking hyphen: the wrapped text never splits "one-time" over two lines.
        QCOMPARE(
            child<QLabel>(recovery, "lblInfo")->text(),
            QStringLiteral("Click 'Send Recovery Email' to send a one\u2011time admin password "
                           "to your email."));
        // The recovery window must not block the login window while it is open.
        QVERIFY2(login->isVisible() && login->isEnabled(), "the login window stays usable");
        sendFrom(recovery, boxes);
        QCOMPARE(boxes.last().icon, Icon::Information);
        QCOMPARE(boxes.last().text, kSent);
        // The window either hides or is deleted after the message; the QPointer turns null on
        // deletion.
        QTRY_VERIFY_WITH_TIMEOUT(!recovery || !recovery->isVisible(), 5000);

        const QList<ReceivedMail> mails = server->received();
        QCOMPARE(mails.size(), 1);
        const ReceivedMail& mail = mails.first();
        QVERIFY(mail.tls);
        QVERIFY(mail.authenticated);
        QCOMPARE(mail.mailFrom, kSupport);
        QCOMPARE(mail.rcptTos, QStringList{QStringLiteral("admin@cafe.test")});
        QCOMPARE(mail.header("From"), kSupport.toUtf8());
        QCOMPARE(mail.header("To"), QByteArray("admin@cafe.test"));
        QCOMPARE(mail.header("Subject"), QByteArray("Quillmere - Password Reset"));
        QCOMPARE(mail.headerDefects, QStringList());
        QVERIFY(mail.parsedDate.isValid());
        QVERIFY(mail.parsedMessageId.endsWith(QStringLiteral("@brackwell.test>")));
        // The password line must hold exactly 12 letters or digits between CR LF pairs. The
        // captured value then feeds expectedBody, so the rest of the body is checked as well.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\r\nPassword : ([A-Za-z0-9]{12})\r\n"))
                .match(QString::fromUtf8(mail.body));
        QVERIFY2(match.hasMatch(), "no one-time password line");
        const QString oneTime = match.captured(1);
        QCOMPARE(mail.body, expectedBody(oneTime));

        // Only a hash is stored, with its end 24 hours on, and the old password is untouched.
        const AdminRow after = adminRow(db());
        QCOMPARE(after.password, before.password);
        QVERIFY(!after.oneTimeIsNull);
        // The stored value is a hash: it must not contain the plain password, yet it must verify
        // against it.
        QVERIFY(!after.oneTimeHash.contains(oneTime));
        QVERIFY(password::verify(after.oneTimeHash, oneTime));
        // The expiry is stored as UTC ISO text one day after the fixed clock, ending in Z,
        // whatever the local time zone.
        QCOMPARE(after.oneTimeExpiry, clock->now().toUTC().addDays(1).toString(Qt::ISODate));
        QVERIFY(after.oneTimeExpiry.endsWith(QLatin1Char('Z')));

        // The old password still logs in, and doing so leaves the one-time password pending.
        QCOMPARE(checkLogin(db(), QStringLiteral("Admin"), QStringLiteral("Secret1")).outcome,
                 LoginCheck::Outcome::Success);
        QVERIFY2(!adminRow(db()).oneTimeIsNull, "the old password leaves the one-time one waiting");

        // The lowercase name is accepted and kept as typed in the session. Logging in with the
        // one-time password makes it the account's password, clears the one-time hash and retires
        // the old password.
        typeLogin(QStringLiteral("admin"), oneTime);
        QCoreApplication::processEvents();
        // No further message box appears during this login.
        QVERIFY(boxes.shown.size() == 1);
        QVERIFY(desk->isEnabled());
        QCOMPARE(desk->session().userName, QStringLiteral("admin"));
        QVERIFY(desk->session().isAdministrator);
        QVERIFY(desk->session().shiftNo > 0);
        const AdminRow used = adminRow(db());
        QVERIFY(used.oneTimeIsNull);
        QVERIFY(password::verify(used.password, oneTime));
        QCOMPARE(checkLogin(db(), QStringLiteral("Admin"), QStringLiteral("Secret1")).outcome,
                 LoginCheck::Outcome::WrongPassword);
    }

    void refusedMessageIs0004() {
        // The server turns the recipient down. The program reports code #0004 and leaves the
        // password and the one-time columns untouched.
        startServer({"--tls", "starttls", "--refuse-rcpt"});
        configureMail(serverUrl());
        const AdminRow before = adminRow(db());
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> recovery = openRecovery();
        QVERIFY(recovery);
        sendFrom(recovery, boxes);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text, QStringLiteral("System Error!\n(Error Code = QTP0005100#0004)\n"
                                                   "Contact Brackwell Lab Support Center for "
                                                   "more information."));
        QTRY_VERIFY_WITH_TIMEOUT(!recovery || !recovery->isVisible(), 5000);
        QVERIFY(server->received().isEmpty());
        QVERIFY(adminRow(db()).oneTimeIsNull);
        QCOMPARE(adminRow(db()).password, before.password);
    }

    // Four different causes that must all end with code #0005 and no pending one-time password on
    // any user.
    void failuresAre0005_data() {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<bool>("stopServer");
        QTest::addColumn<bool>("noAdministrator");
        QTest::addColumn<bool>("noMailPassword");
        const QStringList starttls{"--tls", "starttls"};
        QTest::newRow("no administrator") << starttls << false << true << false;
        QTest::newRow("server unreachable") << starttls << true << false << false;
        QTest::newRow("server offers no TLS")
            << QStringList{"--tls", "none"} << false << false << false;
        QTest::newRow("no mail password configured") << starttls << false << false << true;
    }
    void failuresAre0005() {
        QFETCH(QStringList, serverArgs);
        QFETCH(bool, stopServer);
        QFETCH(bool, noAdministrator);
        QFETCH(bool, noMailPassword);
        startServer(serverArgs);
        configureMail(serverUrl());
        // Removes the password after configureMail wrote it, by reopening the same ini file.
        if (noMailPassword) {
            QSettings ini(QDir(programFolder->path()).filePath(QStringLiteral("Quillmere.ini")),
                          QSettings::IniFormat);
            ini.remove(QStringLiteral("Mail/Password"));
        }
        // Stopping after starting leaves the configured URL pointing at a port where nothing
        // listens.
        if (stopServer)
            server->stop();
        // Clears the flag on every user, so no account qualifies as the administrator.
        if (noAdministrator)
            db().execute("UPDATE tblUsers SET SuperAdmin = '0'");
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> recovery = openRecovery();
        QVERIFY(recovery);
        sendFrom(recovery, boxes);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text, QStringLiteral("System Error!\n(Error Code = QTP0005100#0005)\n"
                                                   "Contact Brackwell Lab Support Center for "
                                                   "more information."));
        QTRY_VERIFY_WITH_TIMEOUT(!recovery || !recovery->isVisible(), 5000);
        // A stopped server is not asked for its received mails.
        if (!stopServer)
            QVERIFY(server->received().isEmpty());
        // Counts pending one-time passwords across all users, not just the administrator.
        Statement pending(db(), "SELECT count(*) FROM tblUsers WHERE OneTimePassword IS NOT NULL");
        QVERIFY(pending.next());
        QCOMPARE(pending.integer(0), 0);
    }

    // A failed attempt must not block a later one: the first window fails for lack of an
    // administrator, the flag is restored, and a new window sends successfully.
    void anotherAttemptAfterAFailure() {
        startServer({"--tls", "starttls"});
        configureMail(serverUrl());
        db().execute("UPDATE tblUsers SET SuperAdmin = '0'");
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> first = openRecovery();
        QVERIFY(first);
        sendFrom(first, boxes);
        QVERIFY(boxes.last().text.contains(QStringLiteral("#0005")));
        // Checked immediately without waiting, unlike the other tests.
        QVERIFY(!first || !first->isVisible());

        // At once, before the closed window is gone: a fresh window with its button.
        db().execute("UPDATE tblUsers SET SuperAdmin = '1' WHERE UserName = 'Admin'");
        boxes.shown.clear();
        QPointer<frmSuperadmin> second = openRecovery();
        QVERIFY(second);
        // The second click must give a new window, not reuse the closing one.
        QVERIFY(second != first);
        sendFrom(second, boxes);
        QCOMPARE(boxes.last().text, kSent);
        QCOMPARE(server->received().size(), 1);
    }

    // "(None)" goes to the server as it is; whatever the server says is reported.
    void addressSavedEmptyIsHandedOverAsStored() {
        startServer({"--tls", "starttls"});
        configureMail(serverUrl());
        QVERIFY(users::setEmail(db(), QStringLiteral("Admin"), QStringLiteral("(None)")) ==
                users::WriteResult::Done);
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> recovery = openRecovery();
        QVERIFY(recovery);
        sendFrom(recovery, boxes);
        // This server turns the malformed recipient down, so the send itself was refused.
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("(Error Code = QTP0005100#0004)")),
                 qPrintable(boxes.last().text));
        QVERIFY(server->received().isEmpty());
        QVERIFY(adminRow(db()).oneTimeIsNull);
    }

    // Before a mail goes out Escape closes the window like its close box.
    void escapeClosesTheWindowBeforeSending() {
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> recovery = openRecovery();
        QVERIFY(recovery);
        pressKey(recovery, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!recovery, 5000);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(adminRow(db()).oneTimeIsNull);
        QVERIFY(login->isVisible());
    }

    // The server holds its answer: the window keeps running, the button stays hidden and the
    // window stays open until the outcome is known.
    void windowStaysResponsiveWhileSending() {
        // The server holds its answer until this file exists, so the test controls when the send
        // finishes.
        const QString gate = QDir(programFolder->path()).filePath(QStringLiteral("gate"));
        startServer({"--tls", "starttls", "--gate", gate});
        // This time through the environment, which wins over Quillmere.ini.
        configureMail(QStringLiteral("smtp://127.0.0.1:1"));
        // Supplies the real server URL and CA through the environment for as long as this object
        // lives.
        MailEnvironment environment(serverUrl(), certificates.caFile());
        ScriptedMessageBoxes boxes;
        QPointer<frmSuperadmin> recovery = openRecovery();
        QVERIFY(recovery);
        auto* button = child<QPushButton>(recovery, "cmdTrial");
        QTest::mouseClick(button, Qt::LeftButton);
        // The button hides as soon as it is clicked, so it cannot start a second send.
        QVERIFY(!button->isVisible());
        QTest::qWait(300);
        QVERIFY(boxes.shown.isEmpty());
        // While sending, both close() and Escape are refused and the window stays visible.
        QVERIFY(!recovery->close());
        pressKey(recovery, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(recovery->isVisible());
        // The same button on the login window brings the same window forward, not a second send.
        QCOMPARE(openRecovery(), recovery.data());
        {
            // Creating the empty gate file releases the server. The file closes when this block
            // ends.
            QFile open(gate);
            QVERIFY(open.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.isEmpty(), 90000);
        QCOMPARE(boxes.last().text, kSent);
        QTRY_VERIFY_WITH_TIMEOUT(!recovery || !recovery->isVisible(), 5000);
        QCOMPARE(server->received().size(), 1);
        // The one-time hash is stored once the held send completes successfully.
        QVERIFY(!adminRow(db()).oneTimeIsNull);
    }
};

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"

// A till reaches its server over TLS with the server's certificate checked against the CA file
// its settings name, and refuses a server it cannot check.
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Sets up TLS once for all slots and then connects under different checks. initTestCase makes two
// authorities and a localhost certificate in `keys`, then starts one PgCluster that serves that
// certificate. Each slot builds a ServerAddress from urlOf and a CA file path. urlOf needs
// `server` to exist, so every slot relies on initTestCase having got that far.
class ServerTlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> server;
    // Holds every key, request, certificate and extension file. file() resolves names inside it,
    // so each path handed to openssl or the server points here.
    QTemporaryDir keys;

    QString file(const QString& name) const { return QDir(keys.path()).filePath(name); }

    // Runs the openssl command-line tool and waits up to a minute. It returns false, and logs the
    // command and its standard error, when the tool does not finish in time or exits non-zero.
    // Callers wrap it in QVERIFY, so a failed step stops initTestCase.
    bool openssl(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning("openssl %s: %s", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // A certificate authority `name`, and when `server` is set, a certificate for localhost
    // signed by it.
    bool makeAuthority(const QString& name) {
        // `req -x509` writes a self-signed certificate directly instead of a request. `-nodes`
        // leaves the key unencrypted, so the later signing step needs no passphrase.
        return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=" + name, "-keyout", file(name + ".key"), "-out",
                        file(name + ".crt")});
    }

    // Builds a postgresql URL to localhost on the cluster's own port, with `query` appended after
    // the "?". For example, "sslmode=verify-full" turns into
    // "...:<port>/postgres?sslmode=verify-full".
    QString urlOf(const QString& query) const {
        return QStringLiteral("postgresql://quillmere@localhost:%1/postgres?%2")
            .arg(server->port())
            .arg(query);
    }

    // Returns an empty string when the connection opens, and the error text when it is refused.
    // The text starts with "wrong cause: " when the StoreError reports any cause other than
    // ServerUnreachable, so the caller can fail on it and show the message.
    static QString refusal(const ServerAddress& address) {
        try {
            Database db(address);
            return {};
        } catch (const StoreError& error) {
            if (error.cause() != StoreError::Cause::ServerUnreachable)
                return QStringLiteral("wrong cause: ") + QString::fromUtf8(error.what());
            return QString::fromUtf8(error.what());
        }
    }

private slots:
    void initTestCase() {
        prepareTestProcess();
        // Skips the whole class when no PostgreSQL cluster can be run here.
        if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        // No certificate of the account's own may stand in for the one the settings name.
        qputenv("PGSSLROOTCERT", QFile::encodeName(file(QStringLiteral("none.crt"))));
        // Two authorities, but only shop-ca signs the server's certificate. other-ca exists so
        // that a client can name a real, valid CA that still cannot vouch for the server.
        QVERIFY(makeAuthority(QStringLiteral("shop-ca")));
        QVERIFY(makeAuthority(QStringLiteral("other-ca")));
        // Makes a key and a signing request for CN=localhost. `-nodes` leaves the key unencrypted,
        // so the server can load it without a passphrase.
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                         "-keyout", file("server.key"), "-out", file("server.csr")}));
        // Adds the subjectAltName extension at signing time. It puts localhost among the
        // certificate's names, which verify-full compares with the host connected to.
        QFile extensions(file(QStringLiteral("server.ext")));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=DNS:localhost\n");
        extensions.close();
        // `-CAcreateserial` creates the serial-number file beside the CA on first use. Without
        // that file, openssl x509 -req fails when no serial is given.
        QVERIFY(openssl({"x509", "-req", "-in", file("server.csr"), "-CA", file("shop-ca.crt"),
                         "-CAkey", file("shop-ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                         file("server.ext"), "-out", file("server.crt")}));
        // The cluster starts only after the certificate and key files exist, because useTls is
        // handed their paths.
        server = std::make_unique<PgCluster>();
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
        QVERIFY2(server->useTls(file("server.crt"), file("server.key")),
                 qPrintable(server->error()));
    }

    void theShopsAuthorityOpensAVerifiedConnection() {
        Database db(ServerAddress{urlOf("sslmode=verify-full"), {}, file("shop-ca.crt")});
        // Looks up pg_stat_ssl for this connection's own backend. A 1 in the ssl column shows that
        // the session really runs over TLS, not just that it opened.
        Statement query(db, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
        QVERIFY(query.next());
        QCOMPARE(query.integer(0), 1);
    }

    void aServerThatCannotBeCheckedIsRefused_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("authority");
        QTest::addColumn<QString>("because");
        // No CA file is named, and PGSSLROOTCERT points at a none.crt that was never written. That
        // leaves the client no root certificate to check with.
        QTest::newRow("no authority named")
            << "sslmode=verify-full" << QString() << "root certificate";
        // other-ca.crt is a valid authority, but it did not sign server.crt, so the chain check
        // fails.
        QTest::newRow("another authority") << "sslmode=verify-full"
                                           << "other-ca.crt"
                                           << "certificate verify failed";
        // The host parameter makes the client connect to 127.0.0.1. The certificate names only
        // localhost, so the name check fails even though shop-ca vouches for the certificate.
        QTest::newRow("another name than the certificate's") << "sslmode=verify-full&host=127.0.0.1"
                                                             << "shop-ca.crt"
                                                             << "does not match host name";
    }
    // The case passes only when three things hold: the connection was refused, the refusal came as
    // ServerUnreachable, and the message contains the row's expected phrase.
    void aServerThatCannotBeCheckedIsRefused() {
        QFETCH(QString, query);
        QFETCH(QString, authority);
        QFETCH(QString, because);
        const QString reason = refusal(
            ServerAddress{urlOf(query), {}, authority.isEmpty() ? QString() : file(authority)});
        QVERIFY2(!reason.isEmpty(), "connected");
        QVERIFY2(!reason.startsWith(QLatin1String("wrong cause")), qPrintable(reason));
        QVERIFY2(reason.contains(because), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(ServerTlsTest)
#include "tst_servertls.moc"

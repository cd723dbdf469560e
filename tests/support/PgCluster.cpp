/*
 * Runs a throwaway PostgreSQL 15 server for tests in a fresh temporary folder. The constructor
 * checks the tools, prepares the folder, runs initdb and starts the server on a free loopback
 * port, keeping the first failure in error_; createDatabase then makes numbered databases and
 * returns their URLs. When the test runs as root, every server tool goes through runuser as the
 * postgres account, and the folder and TLS files are handed to that account. Each start rebuilds
 * the server options from flushToDisk_ and extraOptions_, so options set by useTls hold across
 * restarts.
 */
#include "tests/support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <cerrno>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kBinDir = QStringLiteral("/usr/lib/postgresql/15/bin");
// The superuser initdb creates with -U; trust authentication lets it connect without a password.
const QString kUser = QStringLiteral("quillmere");
const char* const kServerAccount = "postgres";
constexpr int kToolTimeoutMs = 60000;
// Another process may take the free port before the server binds it.
constexpr int kStartAttempts = 3;

bool isRoot() {
    return ::geteuid() == 0;
}

QString runuserPath() {
    // runuser may be missing from PATH, so /usr/sbin and /sbin are searched as well.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

int freePort() {
    // Port 0 lets the system choose a free port; the probe closes on return, leaving the port free
    // for the server, which is the race kStartAttempts covers. Returns 0 when listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};

} // namespace

QString PgCluster::unavailableReason() {
    // Both tools must be executable in kBinDir; a missing one names its path in the reason.
    for (const char* tool : {"initdb", "pg_ctl"}) {
        const QString path = QDir(kBinDir).filePath(QString::fromLatin1(tool));
        if (!QFileInfo(path).isExecutable())
            return QStringLiteral("PostgreSQL 15 is not installed: %1 is missing").arg(path);
    }
    // A run that is not root needs neither runuser nor the postgres account.
    if (!isRoot())
        return {};
    if (runuserPath().isEmpty())
        return QStringLiteral(
            "PostgreSQL refuses to run as root, and there is no runuser to run it "
            "as the postgres user");
    if (!::getpwnam(kServerAccount))
        return QStringLiteral("PostgreSQL refuses to run as root, and there is no postgres user to "
                              "run it as");
    return {};
}

PgCluster::PgCluster(Flush flush)
    : folder_(QStringLiteral("/tmp/quillmere-pg-XXXXXX")), flushToDisk_(flush == Flush::ToDisk) {
    // Each step stops at the first failure, leaving error_ set and running_ false.
    error_ = unavailableReason();
    if (!error_.isEmpty() || !prepareFolder())
        return;
    // --no-sync skips initdb's flush to disk; trust authentication lets kUser connect without a
    // password.
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), kUser, QStringLiteral("--encoding=UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}))
        return;
    running_ = start();
}

PgCluster::~PgCluster() {
    // Also after a start that failed half-way: a server may be up without having said so.
    if (folder_.isValid() &&
        QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("postmaster.pid"))))
        stop();
}

QString PgCluster::createDatabase() {
    // Names run test_1, test_2, ... within one cluster; the count also rises when creation fails.
    const QString name = QStringLiteral("test_%1").arg(++databasesMade_);
    // The deleters finish the connection and clear the result on every return path.
    const std::unique_ptr<PGconn, ConnectionCloser> connection(
        PQconnectdb(url().toUtf8().constData()));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        error_ = QStringLiteral("cannot connect to %1: %2")
                     .arg(url(), QString::fromUtf8(PQerrorMessage(connection.get())));
        return {};
    }
    const std::unique_ptr<PGresult, ResultClearer> result(PQexec(
        connection.get(), QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8().constData()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        error_ = QStringLiteral("cannot create database %1: %2")
                     .arg(name, QString::fromUtf8(PQerrorMessage(connection.get())));
        return {};
    }
    return urlOf(name);
}

QString PgCluster::urlOf(const QString& database) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(kUser).arg(port_).arg(database);
}

QString PgCluster::dataDir() const {
    return QDir(folder()).filePath(QStringLiteral("data"));
}

QString PgCluster::logPath() const {
    return QDir(folder()).filePath(QStringLiteral("server.log"));
}

bool PgCluster::prepareFolder() {
    if (!folder_.isValid()) {
        error_ = QStringLiteral("cannot create a temporary folder: %1").arg(folder_.errorString());
        return false;
    }
    // Without root the folder already belongs to the user the tools run as.
    if (!isRoot())
        return true;
    // The server's own account makes its data folder, socket and log in here.
    const passwd* account = ::getpwnam(kServerAccount);
    if (::chown(QFile::encodeName(folder()).constData(), account->pw_uid, account->pw_gid) != 0) {
        error_ = QStringLiteral("cannot hand %1 to the postgres user: %2")
                     .arg(folder(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool PgCluster::start() {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // Each attempt asks for a new free port.
        if (startOn(freePort()))
            return true;
        // Only a port clash is retried; error_ holds the tool's output and the server log, where
        // the clash shows in this text.
        if (!error_.contains(QLatin1String("Address already in use")))
            return false;
    }
    return false;
}

bool PgCluster::startOn(int port) {
    port_ = port;
    // Removing the old log makes error_ after a failed start show only this start's log.
    QFile::remove(logPath());
    // Each commit still reaches the operating system before the till hears of it, so a server
    // killed outright loses nothing committed; only the flush to the disk, which guards against
    // the machine itself failing, is skipped, unless asked for to measure.
    QString options =
        QStringLiteral("-k %1 -p %2 -c listen_addresses=127.0.0.1").arg(folder()).arg(port_);
    if (!flushToDisk_)
        options += QStringLiteral(" -c fsync=off");
    // Empty until useTls sets the SSL options.
    options += extraOptions_;
    // -w makes pg_ctl wait until the server accepts connections, so success means the server is
    // ready.
    return runTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logPath(),
                    QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("start")});
}

bool PgCluster::useTls(const QString& certificateFile, const QString& keyFile) {
    // The server reads its key only when no one else may: its own account, mode 0600.
    const QString certificate = QDir(folder()).filePath(QStringLiteral("server.crt"));
    const QString key = QDir(folder()).filePath(QStringLiteral("server.key"));
    // Earlier copies are removed first because QFile::copy does not overwrite an existing file.
    for (const QString& file : {certificate, key})
        QFile::remove(file);
    if (!QFile::copy(certificateFile, certificate) || !QFile::copy(keyFile, key) ||
        !QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner)) {
        error_ = QStringLiteral("cannot put the certificate and key in %1").arg(folder());
        return false;
    }
    if (isRoot()) {
        const passwd* account = ::getpwnam(kServerAccount);
        for (const QString& file : {certificate, key}) {
            if (::chown(QFile::encodeName(file).constData(), account->pw_uid, account->pw_gid) !=
                0) {
                error_ = QStringLiteral("cannot hand %1 to the postgres user").arg(file);
                return false;
            }
        }
    }
    extraOptions_ =
        QStringLiteral(" -c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2").arg(certificate, key);
    // A fast stop and a start on the same port, so URLs already handed out stay valid.
    return stopServer(false) && startAgain();
}

bool PgCluster::stopServer(bool immediate) {
    // running_ is cleared before stopping, whether or not the stop succeeds.
    running_ = false;
    // Fast mode disconnects clients and shuts down cleanly; immediate mode aborts without a clean
    // shutdown and is what stop falls back to.
    return runTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                    immediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                    QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PgCluster::startAgain() {
    // The same port as before, unlike start, which picks a new one.
    running_ = startOn(port_);
    return running_;
}

void PgCluster::stop() {
    if (!stopServer(false))
        stopServer(true);
}

bool PgCluster::runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    // The postgres user may not enter the folder the test was started in.
    process.setWorkingDirectory(folder());
    // Merging the channels lets readAll below take both the output and the errors for error_.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = QDir(kBinDir).filePath(tool);
    // As root the command becomes "runuser -u postgres -- <tool> <arguments>".
    if (isRoot())
        process.start(runuserPath(),
                      QStringList{QStringLiteral("-u"), QString::fromLatin1(kServerAccount),
                                  QStringLiteral("--"), path} +
                          arguments);
    else
        process.start(path, arguments);
    const bool finished = process.waitForFinished(kToolTimeoutMs);
    // Success needs a normal exit with code 0 within the timeout.
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    const QString how =
        finished ? QStringLiteral("exit code %1").arg(process.exitCode()) : process.errorString();
    // A tool still running after the timeout is killed and reaped before its output is read.
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    error_ = QStringLiteral("%1 failed (%2): %3")
                 .arg(tool, how, QString::fromLocal8Bit(process.readAll()).trimmed());
    // The server log is appended when one exists, since a failed start often explains itself only
    // there.
    if (QFile log(logPath()); log.open(QIODevice::ReadOnly))
        error_ += QStringLiteral("\nserver log:\n") + QString::fromLocal8Bit(log.readAll());
    return false;
}

#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL 15 server for one test program, listening on 127.0.0.1 at a free port
// and trusting the user `quillmere`. Starting one takes seconds: make one per test program and a
// fresh database per test function. The server refuses to run as root, so a root process runs it
// as the `postgres` user. Stopped, and its folder removed, when the object goes.
class PgCluster {
public:
    // Why no server can be started here (not installed, or root without a way to switch to the
    // `postgres` user); empty when one can. A test skips for this reason but fails when a server
    // that can be started does not start.
    static QString unavailableReason();

    // Whether each commit is flushed to the disk (a server's default) or only handed to the
    // operating system, which is enough for every test and much quicker.
    enum class Flush { ToDisk, ToSystem };

    // Starts the server; isRunning() and error() tell how that went.
    explicit PgCluster(Flush flush = Flush::ToSystem);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool isRunning() const { return running_; }
    // What went wrong last, with the tools' own output.
    QString error() const { return error_; }
    int port() const { return port_; }
    QString folder() const { return folder_.path(); }
    // The server's standing database.
    QString url() const { return urlOf(QStringLiteral("postgres")); }
    // Creates an empty database and returns its URL; empty on failure (see error()).
    QString createDatabase();
    // Stops the server, at once (as a crash would) when `immediate`; startAgain() brings it back
    // on the same port with every database. False on failure (see error()).
    bool stopServer(bool immediate = false);
    bool startAgain();
    // Restarts the server taking TLS connections with this certificate and key (PEM files), and
    // plain ones as before.
    bool useTls(const QString& certificateFile, const QString& keyFile);

private:
    QString urlOf(const QString& database) const;
    QString dataDir() const;
    QString logPath() const;
    bool prepareFolder();
    bool start();
    bool startOn(int port);
    void stop();
    // Runs a server tool, as the `postgres` user when this process is root; on failure records
    // its output in error_.
    bool runTool(const QString& tool, const QStringList& arguments);

    QTemporaryDir folder_;
    int port_ = 0;
    int databasesMade_ = 0;
    bool running_ = false;
    bool flushToDisk_ = false;
    QString extraOptions_;
    QString error_;
};

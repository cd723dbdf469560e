#pragma once

#include "store/Database.h"
#include "store/Statement.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <memory>

// Running the shop's command-line tools against a test server, and looking at what they left.
namespace servertools {

// This test program's server, started by start(): one per program, a database per test.
class Server {
public:
    // Prepares the test process, then starts the server. Why none can run here (the tests then
    // skip); empty when one was started or tried.
    QString start() {
        prepareTestProcess();
        const QString reason = PgCluster::unavailableReason();
        if (reason.isEmpty())
            cluster_ = std::make_unique<PgCluster>();
        return reason;
    }
    PgCluster& cluster() { return *cluster_; }
    // A fresh empty database's URL; empty, with a warning, when it cannot be made.
    QString emptyDatabase() {
        const QString url = cluster_->createDatabase();
        if (url.isEmpty())
            qWarning("%s", qPrintable(cluster_->error()));
        return url;
    }

private:
    std::unique_ptr<PgCluster> cluster_;
};

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// Runs `program` to its end with `environment` added to this process's (QUILLMERE_DB_KEY and
// QUILLMERE_DB_PASSWORD taken out first, so a row sets only what it means to).
inline Run run(const QString& program, const QStringList& arguments,
               const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUILLMERE_DB_KEY"));
    env.remove(QStringLiteral("QUILLMERE_DB_PASSWORD"));
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {-1, QStringLiteral("did not finish: ") + process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// The tables, views and sequences of the database, with each table's row count: what a refused
// command must leave exactly as it was.
inline QStringList contentsOf(const QString& url) {
    Database db(ServerAddress{url, {}, {}});
    Statement relations(db, "SELECT c.relname, c.relkind FROM pg_class c"
                            " JOIN pg_namespace n ON n.oid = c.relnamespace"
                            " WHERE n.nspname = current_schema()"
                            " AND c.relkind IN ('r', 'v', 'S') ORDER BY c.relname");
    QStringList contents;
    while (relations.next())
        contents.append(relations.text(0) + QLatin1Char(':') + relations.text(1));
    for (QString& entry : contents) {
        if (!entry.endsWith(QLatin1String(":r")))
            continue;
        Statement count(
            db,
            ("SELECT COUNT(*) FROM " + entry.section(QLatin1Char(':'), 0, 0)).toUtf8().constData());
        count.next();
        entry += QLatin1Char(':') + QString::number(count.integer(0));
    }
    return contents;
}

} // namespace servertools

/*
 * Checks the PgCluster test server by talking to it through libpq directly: the server's version,
 * values sent as parameters, each database from createDatabase starting empty, and the server
 * stopping and its folder going away when the fixture is destroyed. One cluster is started in
 * initTestCase and shared by every test function, while init makes a new database and connection
 * for each one and cleanup drops the connection.
 */
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <libpq-fe.h>
#include <memory>

namespace {

// Deleters for unique_ptr, so a connection or result is freed even when a failing QVERIFY or
// QCOMPARE returns early.
struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

// PQconnectdb hands back a connection object even when connecting fails, so callers check PQstatus
// before using it.
Connection connectTo(const QString& url) {
    return Connection(PQconnectdb(url.toUtf8().constData()));
}

QByteArray serverMessage(PGconn* connection) {
    return PQerrorMessage(connection);
}

// The first field of the first row, or the server's message when the query failed.
QString firstValue(PGconn* connection, const char* sql, const QList<QByteArray>& parameters = {}) {
    // The pointers stay valid because `parameters` owns the bytes until the call returns. All
    // values are sent as text and their types are left to the server.
    QList<const char*> values;
    for (const QByteArray& parameter : parameters)
        values.append(parameter.constData());
    const Result result(PQexecParams(connection, sql, int(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0));
    // Any status other than returned rows, including a command that returns none, yields "failed:
    // " and the server's message.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return QStringLiteral("failed: ") + QString::fromUtf8(serverMessage(connection));
    return PQntuples(result.get()) > 0 ? QString::fromUtf8(PQgetvalue(result.get(), 0, 0))
                                       : QStringLiteral("no rows");
}

// For statements that return no rows; on failure, the statement and the server's message are
// logged and false is returned.
bool run(PGconn* connection, const char* sql) {
    const Result result(PQexec(connection, sql));
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        return true;
    qWarning("%s: %s", sql, serverMessage(connection).constData());
    return false;
}

// A new database has no tables in the public schema, so this count starts at 0.
const char* const kPublicTables = "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'";

} // namespace

class PgClusterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        prepareTestProcess();
        if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        // The time to start the server is logged.
        QElapsedTimer timer;
        timer.start();
        cluster_ = std::make_unique<PgCluster>();
        QVERIFY2(cluster_->isRunning(), qPrintable(cluster_->error()));
        qInfo("server started in %lld ms", timer.elapsed());
    }

    // Every test function works in a database of its own.
    void init() {
        const QString url = cluster_->createDatabase();
        QVERIFY2(!url.isEmpty(), qPrintable(cluster_->error()));
        db_ = connectTo(url);
        QVERIFY2(PQstatus(db_.get()) == CONNECTION_OK, serverMessage(db_.get()).constData());
    }

    void cleanup() { db_.reset(); }

    // server_version_num has six digits from version 10 on; for example, 150004 is 15.4, so the
    // first two digits give the major version.
    void serverIsPostgreSql15() {
        const QString version = firstValue(db_.get(), "SHOW server_version_num");
        QVERIFY2(version.size() == 6 && version.startsWith(QLatin1String("15")),
                 qPrintable(version));
    }

    void valuesTravelAsParameters_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("PC 07");
        QTest::newRow("quotes and a statement")
            << QStringLiteral("O'Neil'); DROP TABLE tblGuests;--");
        QTest::newRow("beyond ASCII") << QStringLiteral("Zoë Çelik €5");
    }

    // The name is only ever bound as $1: the first SERIAL id is 1, the row read back by id must
    // equal the name, and exactly one row must match it.
    void valuesTravelAsParameters() {
        QFETCH(QString, name);
        QVERIFY(
            run(db_.get(), "CREATE TABLE tblGuests (id SERIAL PRIMARY KEY, name TEXT NOT NULL)"));
        const QString id = firstValue(
            db_.get(), "INSERT INTO tblGuests (name) VALUES ($1) RETURNING id", {name.toUtf8()});
        QCOMPARE(id, QStringLiteral("1"));
        QCOMPARE(firstValue(db_.get(), "SELECT name FROM tblGuests WHERE id = $1", {id.toUtf8()}),
                 name);
        QCOMPARE(firstValue(db_.get(), "SELECT count(*) FROM tblGuests WHERE name = $1",
                            {name.toUtf8()}),
                 QStringLiteral("1"));
    }

    // After a marker table is made in this test's database, a newly created database must still
    // show 0 public tables while this one shows 1.
    void eachDatabaseStartsEmpty() {
        QVERIFY(run(db_.get(), "CREATE TABLE tblMarker (n INTEGER)"));
        const QString otherUrl = cluster_->createDatabase();
        QVERIFY2(!otherUrl.isEmpty(), qPrintable(cluster_->error()));
        const Connection other = connectTo(otherUrl);
        QVERIFY2(PQstatus(other.get()) == CONNECTION_OK, serverMessage(other.get()).constData());
        QCOMPARE(firstValue(other.get(), kPublicTables), QStringLiteral("0"));
        QCOMPARE(firstValue(db_.get(), kPublicTables), QStringLiteral("1"));
    }

    // Uses a second cluster of its own; its address and folder are kept before it is destroyed, so
    // that afterwards the server can be shown to no longer answer and the folder to be gone.
    void serverStopsWithTheFixture() {
        QElapsedTimer timer;
        timer.start();
        auto cluster = std::make_unique<PgCluster>();
        QVERIFY2(cluster->isRunning(), qPrintable(cluster->error()));
        const qint64 startMs = timer.restart();
        const QString url = cluster->url();
        const QString folder = cluster->folder();
        QCOMPARE(PQping(url.toUtf8().constData()), PQPING_OK);

        cluster.reset();
        qInfo("second server started in %lld ms, stopped in %lld ms", startMs, timer.elapsed());
        QCOMPARE(PQping(url.toUtf8().constData()), PQPING_NO_RESPONSE);
        QVERIFY(!QFileInfo::exists(folder));
    }

private:
    // Shared by every test function; db_ is replaced for each one by init.
    std::unique_ptr<PgCluster> cluster_;
    Connection db_;
};

QTEST_GUILESS_MAIN(PgClusterTest)
#include "tst_pgcluster.moc"

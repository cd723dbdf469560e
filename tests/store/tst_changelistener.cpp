#include "store/ChangeListener.h"
#include "store/ListenConnection.h"
#include "store/PgConnect.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>
#include <unistd.h>

namespace {

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

// Runs one statement with text parameters; false (and a warning) when the server refused it.
bool run(PGconn* connection, const char* sql, const QList<QByteArray>& parameters = {}) {
    QList<const char*> values;
    for (const QByteArray& parameter : parameters)
        values.append(parameter.constData());
    PGresult* result = PQexecParams(connection, sql, int(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    qWarning("%s: %s", sql, PQerrorMessage(connection));
    return false;
}

QString firstValue(PGconn* connection, const char* sql) {
    PGresult* result = PQexec(connection, sql);
    const QString value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                              ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                              : QString::fromUtf8(PQerrorMessage(connection));
    PQclear(result);
    return value;
}

bool notify(PGconn* connection, const QString& kind) {
    return run(connection, "SELECT pg_notify('quillmere_changes', $1)", {kind.toUtf8()});
}

int freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// What a listener said, in order, each with the milliseconds since the watch began.
class Heard : public QObject {
public:
    explicit Heard(ChangeListener& listener) {
        clock.start();
        connect(&listener, &ChangeListener::changed, this,
                [this](const QString& kind) { add(QStringLiteral("changed ") + kind); });
        connect(&listener, &ChangeListener::online, this, [this](bool up) {
            add(up ? QStringLiteral("online") : QStringLiteral("offline"));
        });
        connect(&listener, &ChangeListener::failed, this, [this](const QString& reason) {
            add(QStringLiteral("failed"));
            reasons.append(reason);
        });
    }
    int count(const QString& event) const { return int(events.count(event)); }
    qint64 lastAt(const QString& event) const {
        const qsizetype i = events.lastIndexOf(event);
        return i < 0 ? -1 : at.at(i);
    }
    void clear() {
        events.clear();
        at.clear();
        reasons.clear();
    }

    QElapsedTimer clock;
    QStringList events;
    QList<qint64> at;
    QStringList reasons;

private:
    void add(const QString& event) {
        events.append(event);
        at.append(clock.elapsed());
    }
};

constexpr int kIdleMs = 3000;

// The /proc folder of this process's thread whose name starts with `name`.
QString threadNamed(const QString& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(name))
            return tasks.filePath(task);
    }
    return {};
}

// User and system clock ticks a thread has used.
qint64 cpuTicks(const QString& threadFolder) {
    QFile stat(threadFolder + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the parenthesised name; utime and stime are the 14th and 15th of all.
    const QString text = QString::fromUtf8(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(u')') + 2).split(u' ', Qt::SkipEmptyParts);
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

} // namespace

class ChangeListenerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> cluster_;
    QString url_;
    Connection other_;

    // A listener on this function's database that has heard its first "all".
    std::unique_ptr<ChangeListener> listening(std::unique_ptr<Heard>& heard) {
        auto listener = std::make_unique<ChangeListener>(ServerAddress{url_, {}, {}});
        heard = std::make_unique<Heard>(*listener);
        listener->start();
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(heard->count(QStringLiteral("changed all")), 1, 10000);
            QCOMPARE(heard->events.first(), QStringLiteral("online"));
        }();
        heard->clear();
        return listener;
    }
    int listenersOnServer() {
        return firstValue(other_.get(), "SELECT count(*) FROM pg_stat_activity"
                                        " WHERE application_name = 'Quillmere listener'")
            .toInt();
    }

private slots:
    void initTestCase() {
        prepareTestProcess();
        if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        cluster_ = std::make_unique<PgCluster>();
        QVERIFY2(cluster_->isRunning(), qPrintable(cluster_->error()));
    }

    void init() {
        if (!cluster_->isRunning())
            QVERIFY2(cluster_->startAgain(), qPrintable(cluster_->error()));
        url_ = cluster_->createDatabase();
        QVERIFY2(!url_.isEmpty(), qPrintable(cluster_->error()));
        other_.reset(PQconnectdb(url_.toUtf8().constData()));
        QVERIFY2(PQstatus(other_.get()) == CONNECTION_OK, PQerrorMessage(other_.get()));
    }

    void cleanup() { other_.reset(); }

    void notificationArrivesWithItsKind_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"usages", "settings", "computers", "packages", "users", "bills"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString::fromLatin1(kind);
        QTest::newRow("a kind this till does not know") << "vouchers"
                                                        << "all";
        QTest::newRow("no text") << ""
                                 << "all";
    }
    void notificationArrivesWithItsKind() {
        QFETCH(QString, payload);
        QFETCH(QString, kind);
        std::unique_ptr<Heard> heard;
        const auto listener = listening(heard);
        QVERIFY(notify(other_.get(), payload));
        QTRY_VERIFY_WITH_TIMEOUT(!heard->events.isEmpty(), 1000);
        QCOMPARE(heard->events, QStringList{QStringLiteral("changed ") + kind});
    }

    // A thousand changes of one kind, each in a transaction of its own, with one of another kind
    // in the middle: a few signals of each, and the last comes after the last change was sent.
    void burstComesAsAFewSignals() {
        std::unique_ptr<Heard> heard;
        const auto listener = listening(heard);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(notify(other_.get(),
                           i == 500 ? QStringLiteral("settings") : QStringLiteral("usages")));
        const qint64 lastSentAt = heard->clock.elapsed();
        QTRY_VERIFY(heard->lastAt(QStringLiteral("changed usages")) >= lastSentAt);
        QTRY_COMPARE(heard->count(QStringLiteral("changed settings")), 1);
        // Held for a while more: nothing of the burst is still on its way.
        QTest::qWait(3 * ListenConnection::kHoldMs);
        const int usages = heard->count(QStringLiteral("changed usages"));
        const qint64 span = heard->lastAt(QStringLiteral("changed usages"));
        qInfo("1000 changes sent in %lld ms came as %d signals", lastSentAt, usages);
        QVERIFY2(usages <= 2 + span / ListenConnection::kHoldMs,
                 qPrintable(heard->events.join(u',')));
        QCOMPARE(heard->events.size(), usages + 1);
    }

    // The server goes away for a while and comes back on the same port: the listener says it is
    // offline (once, though it tries again meanwhile), then that everything may have changed, and
    // hears changes again.
    void serverAwayThenBack_data() {
        QTest::addColumn<bool>("crash");
        QTest::newRow("stopped") << false;
        QTest::newRow("crashed") << true;
    }
    void serverAwayThenBack() {
        QFETCH(bool, crash);
        std::unique_ptr<Heard> heard;
        const auto listener = listening(heard);
        other_.reset();
        QVERIFY2(cluster_->stopServer(crash), qPrintable(cluster_->error()));
        QTRY_COMPARE_WITH_TIMEOUT(heard->events, (QStringList{"offline", "failed"}), 3000);
        // Away long enough for two more attempts to fail.
        QTest::qWait(ListenConnection::kFirstRetryMs * 3 + 500);
        QCOMPARE(heard->count(QStringLiteral("failed")), 1);
        QVERIFY2(cluster_->startAgain(), qPrintable(cluster_->error()));
        QTRY_COMPARE_WITH_TIMEOUT(heard->events,
                                  (QStringList{"offline", "failed", "online", "changed all"}),
                                  ListenConnection::kLongestRetryMs + 3000);

        other_.reset(PQconnectdb(url_.toUtf8().constData()));
        QVERIFY(notify(other_.get(), QStringLiteral("usages")));
        QTRY_COMPARE_WITH_TIMEOUT(heard->events.last(), QStringLiteral("changed usages"), 1000);
        QCOMPARE(listenersOnServer(), 1);
    }

    // Reported once, without the password, and tried again until the login works.
    void refusedLoginIsReportedThenRetried() {
        const QString database = url_.section(u'/', -1);
        const QString url = QStringLiteral("postgresql://latecomer:S3cretInUrl@127.0.0.1:%1/%2")
                                .arg(cluster_->port())
                                .arg(database);
        ChangeListener listener(ServerAddress{url, QStringLiteral("S3cretApart"), {}});
        Heard heard(listener);
        listener.start();
        QTRY_COMPARE_WITH_TIMEOUT(heard.events, (QStringList{"offline", "failed"}), 3000);
        QVERIFY2(heard.reasons.first().contains(QLatin1String("refused the login")),
                 qPrintable(heard.reasons.first()));
        QVERIFY(!heard.reasons.first().contains(QLatin1String("S3cret")));

        QVERIFY(run(other_.get(), "CREATE ROLE latecomer LOGIN"));
        QTRY_COMPARE_WITH_TIMEOUT(heard.events,
                                  (QStringList{"offline", "failed", "online", "changed all"}),
                                  ListenConnection::kFirstRetryMs * 7 + 2000);
    }

    void unreachableServerIsReported_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing listening")
            << QStringLiteral("postgresql://quillmere@127.0.0.1:%1/shop").arg(freePort())
            << "cannot reach the server at 127.0.0.1:";
        QTest::newRow("not a URL") << "postgresql://quillmere:S3cret@[127.0.0.1/shop?x=="
                                   << "the server address is not a PostgreSQL URL";
    }
    void unreachableServerIsReported() {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        ChangeListener listener(ServerAddress{url, {}, {}});
        Heard heard(listener);
        listener.start();
        QTRY_COMPARE_WITH_TIMEOUT(heard.events, (QStringList{"offline", "failed"}), 3000);
        QVERIFY2(heard.reasons.first().startsWith(reason), qPrintable(heard.reasons.first()));
        QVERIFY(!heard.reasons.first().contains(QLatin1String("S3cret")));

        // Waiting to try again, it stops at once.
        QElapsedTimer timer;
        timer.start();
        listener.stop();
        QVERIFY(timer.elapsed() < 500);
        QVERIFY(!listener.isRunning());
    }

    // A server that takes the connection and never answers: the listener gives up after the
    // connect time-out, and meanwhile stops at once.
    void serverThatNeverAnswers() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const QString url =
            QStringLiteral("postgresql://quillmere@127.0.0.1:%1/shop").arg(silent.serverPort());
        auto listener = std::make_unique<ChangeListener>(ServerAddress{url, {}, {}});
        Heard heard(*listener);
        listener->start();
        QTRY_VERIFY(silent.hasPendingConnections());
        QVERIFY(heard.events.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(heard.events, (QStringList{"offline", "failed"}),
                                  pgconnect::kConnectTimeoutSeconds * 1000 + 2000);
        QVERIFY2(heard.reasons.first().contains(QLatin1String("no answer")),
                 qPrintable(heard.reasons.first()));

        // Caught in the middle of its next attempt.
        while (silent.hasPendingConnections())
            delete silent.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(),
                                 ListenConnection::kFirstRetryMs + 2000);
        QElapsedTimer timer;
        timer.start();
        listener.reset();
        qInfo("stopped in %lld ms while connecting", timer.elapsed());
        QVERIFY(timer.elapsed() < 500);
    }

    // The listener's connection is its own, and goes with it; it can listen again after a stop.
    void stopEndsTheConnection() {
        std::unique_ptr<Heard> heard;
        auto listener = listening(heard);
        QCOMPARE(listenersOnServer(), 1);
        listener->stop();
        QVERIFY(!listener->isRunning());
        QTRY_COMPARE(listenersOnServer(), 0);
        QVERIFY(notify(other_.get(), QStringLiteral("usages")));

        listener->start();
        QTRY_COMPARE(heard->events, (QStringList{"online", "changed all"}));
        QCOMPARE(listenersOnServer(), 1);
        QElapsedTimer timer;
        timer.start();
        listener.reset();
        QVERIFY(timer.elapsed() < 500);
        QTRY_COMPARE(listenersOnServer(), 0);
    }

    // A listener with nothing to hear sleeps: its thread takes no processor time.
    void idleListenerRests() {
        std::unique_ptr<Heard> heard;
        const auto listener = listening(heard);
        const QString thread = threadNamed(QStringLiteral("Quillmere list"));
        QVERIFY(!thread.isEmpty());
        const qint64 before = cpuTicks(thread);
        QTest::qWait(kIdleMs);
        const qint64 ticks = cpuTicks(thread) - before;
        const qint64 ms = ticks * 1000 / sysconf(_SC_CLK_TCK);
        qInfo("listener thread idle for %d ms used %lld ms of processor time", kIdleMs, ms);
        QVERIFY(ms <= 20);
        QVERIFY(heard->events.isEmpty());
    }

    // About a hundred changes, spaced so that none is held back: the time from sending to the
    // signal.
    void latency() {
        std::unique_ptr<Heard> heard;
        const auto listener = listening(heard);
        const QStringList kinds = {"usages", "settings", "computers", "packages", "users", "bills"};
        QList<qint64> latencies;
        for (int i = 0; i < 96; ++i) {
            const QString kind = kinds.at(i % kinds.size());
            // Each kind comes back only after its hold period.
            QTest::qWait(ListenConnection::kHoldMs / kinds.size() + 5);
            // Waits in the event loop itself, so that the signal is taken the moment it comes.
            QEventLoop loop;
            connect(listener.get(), &ChangeListener::changed, &loop, &QEventLoop::quit);
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            const qint64 sentAt = heard->clock.elapsed();
            QVERIFY(notify(other_.get(), kind));
            loop.exec();
            QCOMPARE(heard->events.size(), i + 1);
            QCOMPARE(heard->events.last(), QStringLiteral("changed ") + kind);
            latencies.append(heard->at.last() - sentAt);
        }
        std::sort(latencies.begin(), latencies.end());
        qInfo("latency over %lld changes: median %lld ms, worst %lld ms", latencies.size(),
              latencies.at(latencies.size() / 2), latencies.last());
        QVERIFY(latencies.last() < 1000);
    }
};

QTEST_GUILESS_MAIN(ChangeListenerTest)
#include "tst_changelistener.moc"

#include "store/Database.h"
#include "store/Statement.h"
#include "store/StatementCache.h"
#include "store/StoreError.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A raw key: these files need encrypting like a shop's, not its slow key derivation.
const QString kRawKey =
    QStringLiteral("x'000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f'");
const char* const kAllNumbers = "SELECT n FROM tblNumbers ORDER BY n";

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// An encrypted file opened as the till opens it (write-ahead log, full sync), holding the
// numbers 1 to `count` in tblNumbers, with part of them still in the log.
class NumbersFile {
public:
    explicit NumbersFile(int count = 3) {
        db_ = std::make_unique<Database>(path(), kRawKey, Database::Mode::CreateNew);
        db_->enableDurableWrites();
        db_->execute("CREATE TABLE tblNumbers (n INTEGER, label TEXT)");
        for (int n = 1; n <= count; ++n)
            Statement(*db_, "INSERT INTO tblNumbers (n) VALUES (?)").bind(1, qint64(n)).run();
    }

    QString path() const { return QDir(folder_.path()).filePath(QStringLiteral("numbers.db")); }
    QString logPath() const { return path() + QStringLiteral("-wal"); }
    Database& db() { return *db_; }
    std::unique_ptr<Database>& connection() { return db_; }
    std::unique_ptr<Database> open() const {
        auto db = std::make_unique<Database>(path(), kRawKey);
        db->enableDurableWrites();
        return db;
    }

private:
    QTemporaryDir folder_;
    std::unique_ptr<Database> db_;
};

QList<qint64> numbers(Database& db) {
    Statement query(db, kAllNumbers);
    QList<qint64> result;
    while (query.next())
        result.append(query.integer(0));
    return result;
}

// Reads the first number only, leaving the statement mid-way through its rows.
qint64 firstNumber(Database& db) {
    Statement query(db, kAllNumbers);
    return query.next() ? query.integer(0) : -1;
}

} // namespace

class StatementCacheTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    void eachSqlIsPreparedOnce() {
        NumbersFile file;
        Database& db = file.db();
        const int before = db.statementsPrepared();
        QCOMPARE(numbers(db), (QList<qint64>{1, 2, 3}));
        QCOMPARE(numbers(db), (QList<qint64>{1, 2, 3}));
        QCOMPARE(firstNumber(db), 1);
        QCOMPARE(db.statementsPrepared(), before + 1);
        Statement(db, "SELECT count(*) FROM tblNumbers").next();
        QCOMPARE(db.statementsPrepared(), before + 2);
    }

    // Beyond its capacity the cache lets go of the statement used longest ago, and only that.
    void onlyTheRecentlyUsedAreKept() {
        NumbersFile file;
        Database& db = file.db();
        QList<QByteArray> texts;
        for (std::size_t i = 0; i <= StatementCache::kCapacity; ++i)
            texts.append("SELECT n + " + QByteArray::number(qulonglong(i)) + " FROM tblNumbers");
        for (const QByteArray& sql : texts)
            Statement(db, sql.constData()).next();
        const int prepared = db.statementsPrepared();
        Statement(db, texts.last().constData()).next();
        Statement(db, texts[1].constData()).next();
        QCOMPARE(db.statementsPrepared(), prepared);
        Statement(db, texts.first().constData()).next();
        QCOMPARE(db.statementsPrepared(), prepared + 1);
    }

    // A statement read only part-way goes back reset: it holds no read transaction that would
    // keep another connection from emptying the log or this one from dropping the table.
    void aKeptStatementHoldsNothingOpen() {
        NumbersFile file;
        QCOMPARE(firstNumber(file.db()), 1);
        QVERIFY(QFileInfo(file.logPath()).size() > 0);

        {
            auto other = file.open();
            Statement checkpoint(*other, "PRAGMA wal_checkpoint(TRUNCATE)");
            QVERIFY(checkpoint.next());
            QCOMPARE(checkpoint.integer(0), 0); // not busy
        }
        QCOMPARE(QFileInfo(file.logPath()).size(), 0);

        QCOMPARE(firstNumber(file.db()), 1);
        file.db().execute("DROP TABLE tblNumbers");
    }

    // A kept statement follows the schema: re-prepared for a changed table, an error for a
    // dropped one, and right again once the table is back.
    void keptStatementsFollowSchemaChanges() {
        NumbersFile file;
        Database& db = file.db();
        QCOMPARE(numbers(db), (QList<qint64>{1, 2, 3}));
        db.execute("ALTER TABLE tblNumbers ADD COLUMN extra TEXT");
        QCOMPARE(numbers(db), (QList<qint64>{1, 2, 3}));
        db.execute("DROP TABLE tblNumbers");
        QVERIFY_THROWS_EXCEPTION(StoreError, numbers(db));
        db.execute("CREATE TABLE tblNumbers (n INTEGER)");
        db.execute("INSERT INTO tblNumbers (n) VALUES (7)");
        QCOMPARE(numbers(db), (QList<qint64>{7}));
    }

    // The same SQL inside its own loop gets a statement of its own; the outer one reads on.
    void nestedUseOfOneSqlReadsBothThrough() {
        NumbersFile file;
        Database& db = file.db();
        QList<qint64> pairs;
        {
            Statement outer(db, kAllNumbers);
            while (outer.next())
                for (const qint64 inner : numbers(db))
                    pairs.append(outer.integer(0) * 10 + inner);
        }
        QCOMPARE(pairs, (QList<qint64>{11, 12, 13, 21, 22, 23, 31, 32, 33}));

        const int prepared = db.statementsPrepared();
        QCOMPARE(numbers(db), (QList<qint64>{1, 2, 3}));
        QCOMPARE(db.statementsPrepared(), prepared);
    }

    // A value bound on one use is gone on the next: what is left unbound is NULL.
    void valuesDoNotCarryOverToTheNextUse() {
        NumbersFile file(0);
        Database& db = file.db();
        const char* insert = "INSERT INTO tblNumbers (n, label) VALUES (?, ?)";
        Statement(db, insert).bind(1, qint64(1)).bind(2, QStringLiteral("one")).run();
        Statement(db, insert).bind(1, qint64(2)).run();

        Statement labels(db, "SELECT n, label FROM tblNumbers ORDER BY n");
        QVERIFY(labels.next());
        QCOMPARE(labels.text(1), QStringLiteral("one"));
        QVERIFY(labels.next());
        QCOMPARE(labels.integer(0), 2);
        QVERIFY(labels.isNull(1));
    }

    // With statements kept, each close still ends the connection: once a last connection closes
    // after it, the log moves into the file and is gone. A connection left open would keep it.
    // A file closed untouched keeps every byte of itself and its log until then.
    void closingEndsTheConnectionWithStatementsKept_data() {
        QTest::addColumn<bool>("untouched");
        QTest::newRow("normal close") << false;
        QTest::newRow("closed untouched") << true;
    }
    void closingEndsTheConnectionWithStatementsKept() {
        QFETCH(bool, untouched);
        NumbersFile file;
        auto reader = file.open();
        QCOMPARE(numbers(*reader), (QList<qint64>{1, 2, 3}));
        QCOMPARE(firstNumber(file.db()), 1);
        const QByteArray fileBefore = digest(file.path());
        const QByteArray logBefore = digest(file.logPath());

        if (untouched) {
            file.db().closeUntouched();
            reader->closeUntouched();
            QCOMPARE(digest(file.path()), fileBefore);
            QCOMPARE(digest(file.logPath()), logBefore);
        }
        file.connection().reset();
        reader.reset();
        QVERIFY(QFile::exists(file.logPath()) == untouched);

        file.open().reset();
        QVERIFY(!QFile::exists(file.logPath()));
        QCOMPARE(numbers(*file.open()), (QList<qint64>{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(StatementCacheTest)
#include "tst_statementcache.moc"

// The file and the server answer the store alike: text keys fold A-Z and nothing else, order the
// same way, and amounts come back to the last digit.
#include "store/Computers.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <memory>

// Each check runs against a file database and a database on the test server, so any difference
// between the two engines shows as a failed comparison.
class EnginesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> server;
    // The temporary shop that `file` is opened from; cleanup releases `file` before this owner.
    std::unique_ptr<TempShop> fileShop;
    std::unique_ptr<Database> file;
    std::unique_ptr<Database> onServer;

    // Both engines, each with a fresh shop.
    std::vector<Database*> engines() { return {file.get(), onServer.get()}; }

private slots:
    // The whole test is skipped when no server can be started; one server is started here and
    // shared by every test function, which each get a database of their own in init.
    void initTestCase() {
        prepareTestProcess();
        if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        server = std::make_unique<PgCluster>();
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
    }

    // Each test function, and each data row, gets a new file shop and a new server database with
    // the shop's tables, so rows inserted by one run never meet the next.
    void init() {
        fileShop = std::make_unique<TempShop>();
        file = fileShop->open();
        const QString url = server->createDatabase();
        QVERIFY2(!url.isEmpty(), qPrintable(server->error()));
        onServer = std::make_unique<Database>(ServerAddress{url, {}, {}});
        schema::createFresh(*onServer);
    }

    void cleanup() {
        file.reset();
        fileShop.reset();
        onServer.reset();
    }

    // Only the letters A-Z fold: accented letters, sharp s and Greek are compared as written, and
    // spaces count wherever they stand, trailing ones included.
    void textKeysMatchAlike_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("letters of another case") << "PC-Ab"
                                                 << "pc-aB" << true;
        // CAF and caf fold to each other but É and é do not, so the keys differ; the next row
        // keeps é on both sides and so matches.
        QTest::newRow("accented letters keep their case") << "CAFÉ-1"
                                                          << "café-1" << false;
        QTest::newRow("the same accented letter") << "café-1"
                                                  << "CAFé-1" << true;
        QTest::newRow("sharp s is not ss") << "STRASSE"
                                           << "straße" << false;
        QTest::newRow("Greek keeps its case") << "ΣΙΓΜΑ"
                                              << "σιγμα" << false;
        QTest::newRow("a space counts") << "PC 1"
                                        << "PC1" << false;
        QTest::newRow("trailing space counts") << "PC1 "
                                               << "PC1" << false;
    }
    void textKeysMatchAlike() {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        // On each engine the stored key is looked up under the asked spelling by find and by
        // numberTaken, and both must agree with the expected answer.
        for (Database* db : engines()) {
            computers::insert(*db, {stored, QStringLiteral("1")});
            QCOMPARE(computers::find(*db, asked).has_value(), found);
            QCOMPARE(computers::numberTaken(*db, asked), found);
            // A key that matches is the same key: a second one is refused.
            if (found)
                QVERIFY_THROWS_EXCEPTION(StoreError,
                                         computers::insert(*db, {asked, QStringLiteral("1")}));
        }
    }

    void textKeysSortAlike() {
        const QStringList names = {"pc-10", "PC-9", "Pc-1", "bar", "Bar2", "_x",
                                   "Zed",   "é-1",  "E-2",  "[1]", "a b",  "ab"};
        // One list of ComputerNo values per engine, in the order list returns them, file engine
        // first.
        QList<QStringList> orders;
        for (Database* db : engines()) {
            for (const QString& name : names)
                computers::insert(*db, {name, QStringLiteral("1")});
            QStringList order;
            for (const ComputerRecord& computer : computers::list(*db))
                order << computer.ComputerNo;
            orders << order;
        }
        // Folded to lower case, then byte by byte.
        QCOMPARE(orders[0], (QStringList{"[1]", "_x", "a b", "ab", "bar", "Bar2", "E-2", "Pc-1",
                                         "pc-10", "PC-9", "Zed", "é-1"}));
        // The expected order above follows byte order after lower-casing: "[1]" (0x5B) precedes
        // "_x" (0x5F), "a b" precedes "ab" because a space is below "b", "pc-10" precedes "pc-9"
        // because "1" is below "9", and "é-1" comes last because its first UTF-8 byte is above
        // "z". The server must return exactly the same list.
        QCOMPARE(orders[1], orders[0]);
    }

    // Values with no exact binary form (0.1 and 0.1 + 0.2), a large amount with cents, a negative
    // one and one close to zero.
    void amountsComeBackExactly_data() {
        QTest::addColumn<double>("amount");
        QTest::newRow("a tenth") << 0.1;
        QTest::newRow("a sum that is not a tenth") << 0.1 + 0.2;
        QTest::newRow("large") << 123456789012.34;
        QTest::newRow("negative") << -45.5;
        QTest::newRow("tiny") << 1e-300;
    }
    // The amount goes in through a bound parameter and is read back both as the stored column and
    // as SUM over its one-row group; the sum must come back typed as a double, not another type,
    // and equal to the amount.
    void amountsComeBackExactly() {
        QFETCH(double, amount);
        for (Database* db : engines()) {
            Statement insert(*db,
                             "INSERT INTO tblBills (BillNo, Total, Reference) VALUES (1, ?, ?)");
            insert.bind(1, amount).bind(2, QStringLiteral("r")).run();
            Statement query(*db, "SELECT Total, SUM(Total) FROM tblBills GROUP BY Total");
            QVERIFY(query.next());
            QCOMPARE(query.real(0), amount);
            QCOMPARE(query.value(1).typeId(), QMetaType::Double);
            QCOMPARE(query.value(1).toDouble(), amount);
        }
    }

    // A database whose character type folds more than A-Z would match keys the file keeps apart.
    void aShopIsMadeOnlyWhereKeysFoldAlike() {
        {
            // A second database with a Unicode character type is made through the server's
            // standing database; the block ends that connection before the new database is opened.
            Database standing(ServerAddress{server->url(), {}, {}});
            standing.execute("CREATE DATABASE unicode_ctype TEMPLATE template0 ENCODING 'UTF8'"
                             " LC_CTYPE 'C.UTF-8' LC_COLLATE 'C'");
        }
        QString url = server->url();
        // The new database's address is the server's address with "/postgres" swapped for its
        // name; if the address held no "/postgres", it would be left unchanged.
        url.replace(QStringLiteral("/postgres"), QStringLiteral("/unicode_ctype"));
        Database db(ServerAddress{url, {}, {}});
        // Making a shop here must throw a StoreError naming character type C; reaching QFAIL means
        // the shop was made.
        try {
            schema::createFresh(db);
            QFAIL("a shop was made");
        } catch (const StoreError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("character type C")),
                     error.what());
        }
        // The refused attempt must leave no tables behind.
        QVERIFY(serverschema::isEmpty(db));
    }

    // Quotes and question marks in values are data, never SQL, on both engines.
    void valuesAreNeverSql() {
        // The name carries single and double quotes, a question mark, "$1" and the text of a
        // statement; it must be stored and found again unchanged on both engines.
        const QString name = QStringLiteral("O'Neil? \"$1\" '); DROP TABLE tblBills; --");
        for (Database* db : engines()) {
            computers::insert(*db, {name, QStringLiteral("1")});
            QCOMPARE(computers::find(*db, name)->ComputerNo, name);
            // The ? here sits inside quotes, so it is text to compare with rather than a
            // placeholder: the query runs with nothing bound and counts no bill.
            Statement bills(*db, "SELECT COUNT(*) FROM tblBills WHERE Reference = '?'");
            QVERIFY(bills.next());
            QCOMPARE(bills.integer(0), 0);
        }
    }
};

QTEST_GUILESS_MAIN(EnginesTest)
#include "tst_engines.moc"

/*
 * Exercises the encrypted shop store end to end. It covers the starting records of a fresh file,
 * encryption as seen by the sqlcipher command-line tool and in the raw bytes, refusal of damaged
 * files and wrong keys, quoted values, rollback, the new-database tool's refusal to overwrite,
 * password hashing, and turning the settings record into ShopSettings. Most cases build a TempShop
 * and open it through Database. Where an open is expected to fail, the file's SHA-256 digest and
 * the folder listing are compared before and after, to show the failure wrote nothing.
 */
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/PasswordHash.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/Users.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A missing or unreadable file gives an empty digest, so two digests of a missing file still
// compare equal as "unchanged".
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Feeds the script to the sqlcipher tool on standard input and returns its standard output and
// error joined, so callers can search one string for either a result or an error message.
QString runSqlcipher(const QString& path, const QString& script, int* exitCode) {
    QProcess cli;
    cli.start(QStringLiteral("sqlcipher"), {path});
    cli.write(script.toUtf8());
    // Closing standard input ends the tool's session, which lets waitForFinished return.
    cli.closeWriteChannel();
    cli.waitForFinished(30000);
    *exitCode = cli.exitCode();
    return QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
}
} // namespace

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    void freshFileHoldsTheStartingRecords() {
        TempShop shop;
        auto db = shop.open();
        const std::optional<SettingsRecord> record = settings::load(*db);
        QVERIFY(record);
        QCOMPARE(record->Firsttime, QStringLiteral("1"));
        QCOMPARE(record->CurrencyUnit, QStringLiteral("Rs"));
        QCOMPARE(record->RoundPrice, 2.0);
        QCOMPARE(record->Discount, QStringLiteral("0"));
        QCOMPARE(record->BillFooter1, QStringLiteral("(None)"));
        QCOMPARE(record->BillFooter2, QStringLiteral("(None)"));
        QCOMPARE(record->PrintShopName + record->PrintAddress + record->PrintTP, 3);
        QCOMPARE(record->MarkAfterMinutes, qint64(0));
        QCOMPARE(record->ReceiptPaper, receiptpaper::stored(ReceiptPaper::PrinterPage));

        Statement counters(*db, "SELECT NowNo, BillNo, Package FROM tblClac WHERE ID = '1'");
        QVERIFY(counters.next());
        QCOMPARE(counters.integer(0) + counters.integer(1) + counters.integer(2), 0);
        // Each listed table must start empty; tblSettings and tblClac are checked above because
        // each holds a starting row.
        for (const char* table :
             {"SELECT count(*) FROM tblNow", "SELECT count(*) FROM tblComputers",
              "SELECT count(*) FROM tblPackages", "SELECT count(*) FROM tblUsers",
              "SELECT count(*) FROM tblBills", "SELECT count(*) FROM tblStatus"}) {
            Statement count(*db, table);
            QVERIFY(count.next());
            QCOMPARE(count.integer(0), 0);
        }
    }

    // The stock sqlcipher tool opens the file with the key and cannot read it without.
    void fileIsEncryptedWithTheKey() {
        TempShop shop;
        int exitCode = -1;
        const QString withKey = runSqlcipher(
            shop.databasePath(),
            QStringLiteral("PRAGMA key = '%1';\nSELECT name FROM sqlite_master WHERE type='table' "
                           "ORDER BY name;\n")
                .arg(TempShop::key().replace(QLatin1Char('\''), QStringLiteral("''"))),
            &exitCode);
        // The tool prints the sorted table names one per line, so any extra or missing table fails
        // the comparison.
        QCOMPARE(withKey.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"tblBillAudit", "tblBillTally", "tblBills", "tblBillsDeleted",
                              "tblClac", "tblComputers", "tblLoginAttempts", "tblNow",
                              "tblPackages", "tblSettings", "tblShiftEntries", "tblShifts",
                              "tblStatus", "tblUserRights", "tblUsers"}));
        const QString withoutKey = runSqlcipher(
            shop.databasePath(), QStringLiteral("SELECT name FROM sqlite_master;\n"), &exitCode);
        // Without a key the tool cannot read the file and must report "not a database".
        QVERIFY2(withoutKey.contains(QStringLiteral("not a database")), qPrintable(withoutKey));

        QFile raw(shop.databasePath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // A plain SQLite file starts with this header text and stores table names readably, so
        // neither may appear in the encrypted bytes.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("tblSettings"));
    }

    void unusableFilesAreRefusedAndLeftAlone_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty") << "empty";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("cut after the first page") << "truncated";
        QTest::newRow("cut inside the first page") << "truncated-header";
    }
    void unusableFilesAreRefusedAndLeftAlone() {
        QFETCH(QString, damage);
        TempShop shop;
        const QString path = shop.databasePath();
        {
            // Enough rows that the file has many pages to lose.
            auto db = shop.open();
            Transaction transaction(*db);
            Statement insert(
                *db, "INSERT INTO tblComputers (ComputerNo, ComputerStatus) VALUES (?, '1')");
            // 2000 padded names make the file larger than the 8192 bytes required below.
            for (int i = 0; i < 2000; ++i) {
                insert.bind(1, QStringLiteral("PC-%1-padding-padding-padding").arg(i));
                insert.run();
            }
            transaction.commit();
        }
        QFile file(path);
        if (damage == QLatin1String("missing")) {
            QVERIFY(file.remove());
        } else {
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray original = file.readAll();
            // More than 8192 bytes means even the halved file keeps over 4096 bytes, while the
            // 100-byte cut stays inside the start of the file.
            QVERIFY(original.size() > 8192);
            QByteArray replacement;
            // The "empty" row matches no branch, so replacement stays empty and the file is left
            // at zero bytes.
            if (damage == QLatin1String("garbage"))
                replacement = QByteArray(original.size(), 'x');
            else if (damage == QLatin1String("truncated"))
                replacement = original.left(original.size() / 2);
            else if (damage == QLatin1String("truncated-header"))
                replacement = original.left(100);
            // Truncating and rewriting in place changes only the contents; the file itself is
            // never removed and recreated.
            QVERIFY(file.resize(0));
            file.seek(0);
            file.write(replacement);
            file.close();
        }
        const QByteArray before = digest(path);
        // The folder listing also catches any journal or log file a failed open might leave
        // behind.
        const QStringList filesBefore = QDir(shop.dir()).entryList(QDir::Files);
        QVERIFY_THROWS_EXCEPTION(StoreError, {
            Database db(path, TempShop::key());
            // An empty file opens as an empty database: it has none of the tables.
            Statement(db, "SELECT ID FROM tblSettings");
        });
        QCOMPARE(digest(path), before);
        QCOMPARE(QDir(shop.dir()).entryList(QDir::Files), filesBefore);
    }

    void wrongKeyIsRefused() {
        TempShop shop;
        const QByteArray before = digest(shop.databasePath());
        // A wrong key must throw from the constructor alone, and the digest shows the file was not
        // rewritten.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 Database(shop.databasePath(), QStringLiteral("guess")));
        QCOMPARE(digest(shop.databasePath()), before);
    }

    void valuesWithQuotesAreData() {
        TempShop shop;
        auto db = shop.open();
        // The stored name contains a quote. Finding it in lower case shows lookups ignore case,
        // while the injection-shaped name and a bare prefix must both miss.
        users::insert(*db, {QStringLiteral("O'Neil"), QStringLiteral("h"), QStringLiteral("(None)"),
                            QStringLiteral("0")});
        QVERIFY(users::find(*db, QStringLiteral("o'neil")));
        QVERIFY(!users::find(*db, QStringLiteral("O' OR '1'='1")));
        QVERIFY(!users::find(*db, QStringLiteral("O")));
    }

    void transactionIsAllOrNothing() {
        TempShop shop;
        auto db = shop.open();
        // The second insert is expected to throw, so commit is never reached. Leaving the try
        // block destroys the Transaction, and the check after the block requires that the first
        // insert is undone as well.
        try {
            Transaction transaction(*db);
            users::insert(
                *db, {QStringLiteral("ann"), QStringLiteral("h"), QString(), QStringLiteral("0")});
            // The same name in other letter case is the same key.
            users::insert(
                *db, {QStringLiteral("ANN"), QStringLiteral("h"), QString(), QStringLiteral("0")});
            transaction.commit();
            QFAIL("a duplicate user name was stored");
        } catch (const StoreError&) {
        }
        QVERIFY(!users::find(*db, QStringLiteral("ann")));
    }

    void newdbWritesAFreshFileAndNeverOverwrites() {
        QTemporaryDir folder;
        QProcess maker;
        maker.start(QStringLiteral(NEWDB_PATH), {folder.path()});
        QVERIFY(maker.waitForFinished(60000));
        QCOMPARE(maker.exitCode(), 0);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Main_Data.mdb"));
        const QString key = AppConfig::load(folder.path()).databaseKey;
        {
            // A change written with durable writes before the second run lets the test tell
            // whether that run touched the file's contents.
            Database db(path, key);
            db.enableDurableWrites();
            Statement change(db, "UPDATE tblSettings SET Shopname = 'Kept'");
            change.run();
        }
        maker.start(QStringLiteral(NEWDB_PATH), {folder.path()});
        QVERIFY(maker.waitForFinished(60000));
        QVERIFY(maker.exitCode() != 0);
        QCOMPARE(AppConfig::load(folder.path()).databaseKey, key);
        Database db(path, key);
        QCOMPARE(settings::load(db)->Shopname, QStringLiteral("Kept"));
        // The kept file still reports the newest schema version, so the refused run neither
        // rebuilt nor migrated it.
        QCOMPARE(migrations::fileVersion(db), migrations::newestVersion());
    }

    void passwordsAreHashedAndCheckedExactly() {
        const QString stored = password::hash(QStringLiteral("Secret1"));
        QVERIFY(!stored.contains(QStringLiteral("Secret1")));
        // The stored form is an Argon2id encoding, which also carries its own salt, so hashing the
        // same password again yields a different string.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(password::verify(stored, QStringLiteral("Secret1")));
        QVERIFY(!password::verify(stored, QStringLiteral("secret1")));
        QVERIFY(!password::verify(stored, QStringLiteral("Secret1 ")));
        // Clear text given as the stored value must not verify, even against itself.
        QVERIFY(!password::verify(QStringLiteral("Secret1"), QStringLiteral("Secret1")));
        QVERIFY(password::hash(QStringLiteral("Secret1")) != stored);
    }

    void shopSettingsReadTheRecordsNumbers_data() {
        QTest::addColumn<double>("roundPrice");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("cachedRound");
        QTest::addColumn<int>("cachedDiscount");
        // Each row gives the stored round price and discount text, whether the record converts at
        // all, and the whole numbers expected after rounding.
        QTest::newRow("plain") << 2.0 << "10" << true << 2 << 10;
        // Halves round to even: 2.5 and 12.5 go down, 3.5 and 13.5 go up, and a trailing percent
        // sign is accepted.
        QTest::newRow("half to even down") << 2.5 << "12.5" << true << 2 << 12;
        QTest::newRow("half to even up") << 3.5 << "13.5%" << true << 4 << 14;
        // Text that is not a number reads as 0 instead of rejecting the record.
        QTest::newRow("not a number") << 0.0 << "abc" << true << 0 << 0;
        // A discount of 40000 does not fit, so shopsettings::from returns no value and the cached
        // columns are never read.
        QTest::newRow("discount too large") << 2.0 << "40000" << false << 0 << 0;
    }
    void shopSettingsReadTheRecordsNumbers() {
        QFETCH(double, roundPrice);
        QFETCH(QString, discount);
        QFETCH(bool, fits);
        SettingsRecord record;
        record.Shopname = QStringLiteral("Shop");
        record.RoundPrice = roundPrice;
        record.Discount = discount;
        const std::optional<ShopSettings> settings = shopsettings::from(record);
        QCOMPARE(settings.has_value(), fits);
        if (fits) {
            QFETCH(int, cachedRound);
            QFETCH(int, cachedDiscount);
            QCOMPARE(settings->roundPlaces, cachedRound);
            QCOMPARE(int(settings->discountPercent), cachedDiscount);
            QCOMPARE(settings->shopName, QStringLiteral("Shop"));
        }
    }
};

QTEST_GUILESS_MAIN(StoreTest)
#include "tst_store.moc"

/*
 * Checks how the new-database tool picks and stores a shop's encryption key. Each test runs the
 * tool as a child process on a fresh temporary folder, reads the key back through AppConfig::load,
 * and tries it against the created file with opensWithKey. Because every case has its own folder,
 * the ini and database paths built by the two helpers never collide between cases. Several cases
 * also check that the ini ends up owner-only and that a second run leaves the existing file and
 * key alone.
 */
#include "store/AppConfig.h"
#include "store/ShopKey.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString iniPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Quillmere.ini"));
}

QString shopPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Main_Data.mdb"));
}

// Runs quillmere-newdb on the folder; its exit code.
int makeShop(const QString& folder) {
    QProcess maker;
    maker.start(QStringLiteral(NEWDB_PATH), {folder});
    // A timeout and a crash both become -1, so a caller comparing with 0 sees failure instead of a
    // leftover exit code.
    if (!maker.waitForFinished(60000))
        return -1;
    return maker.exitStatus() == QProcess::NormalExit ? maker.exitCode() : -1;
}

} // namespace

class TestShopKey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void newShopGetsAnOwnerOnlyRawKey() {
        QTemporaryDir folder;
        QCOMPARE(makeShop(folder.path()), 0);
        // 0600 is octal: read and write for the owner, nothing for group or others.
        QCOMPARE(permissionBits(iniPath(folder.path())), 0600);
        const QString key = AppConfig::load(folder.path()).databaseKey;
        // On failure only the first two characters are printed, so the whole key never reaches the
        // test log.
        QVERIFY2(shopkey::isRawKey(key), qPrintable(key.left(2)));
        QVERIFY(key.size() == 67);
        QVERIFY(opensWithKey(shopPath(folder.path()), key));
        // TempShop's fixed key must not open the new file, which shows the tool did not fall back
        // to it.
        QVERIFY(!opensWithKey(shopPath(folder.path()), TempShop::key()));
    }

    void everyNewShopHasItsOwnKey() {
        QTemporaryDir first;
        QTemporaryDir second;
        QCOMPARE(makeShop(first.path()), 0);
        QCOMPARE(makeShop(second.path()), 0);
        const QString firstKey = AppConfig::load(first.path()).databaseKey;
        QVERIFY(shopkey::isRawKey(firstKey));
        // Two runs in separate folders must draw different keys, and the second file must refuse
        // the first folder's key.
        QVERIFY(firstKey != AppConfig::load(second.path()).databaseKey);
        QVERIFY(!opensWithKey(shopPath(second.path()), firstKey));
    }

    // A key already in the ini is the one the new file gets; other settings stay as they were,
    // and an ini that others could read is made owner-only.
    void keyInTheIniIsKept_data() {
        QTest::addColumn<QString>("presetKey");
        QTest::newRow("raw key") << shopkey::newRawKey();
        QTest::newRow("passphrase") << QStringLiteral("owner's own passphrase");
        QTest::newRow("no key, mail settings only") << QString();
    }
    void keyInTheIniIsKept() {
        QFETCH(QString, presetKey);
        QTemporaryDir folder;
        {
            QSettings ini(iniPath(folder.path()), QSettings::IniFormat);
            // The empty row writes no Database/Key at all, so the tool has to generate a key while
            // keeping the Mail/Url entry.
            if (!presetKey.isEmpty())
                ini.setValue(QStringLiteral("Database/Key"), presetKey);
            ini.setValue(QStringLiteral("Mail/Url"), QStringLiteral("smtps://mail.test:465"));
        }
        // The inner block has closed by now, so QSettings has written the ini before its
        // permissions are widened to add other-read.
        QVERIFY(QFile::setPermissions(iniPath(folder.path()),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QCOMPARE(makeShop(folder.path()), 0);
        const AppConfig config = AppConfig::load(folder.path());
        if (presetKey.isEmpty())
            QVERIFY(shopkey::isRawKey(config.databaseKey));
        else
            QCOMPARE(config.databaseKey, presetKey);
        QCOMPARE(config.smtpUrl, QStringLiteral("smtps://mail.test:465"));
        QVERIFY(opensWithKey(shopPath(folder.path()), config.databaseKey));
        // Owner-only permissions are asserted only for the row where the tool had to write a key
        // itself.
        if (presetKey.isEmpty())
            QCOMPARE(permissionBits(iniPath(folder.path())), 0600);
    }

    // A second run refuses the existing file and leaves its key alone.
    void secondRunKeepsTheKey() {
        QTemporaryDir folder;
        QCOMPARE(makeShop(folder.path()), 0);
        const QString key = AppConfig::load(folder.path()).databaseKey;
        // The second run must exit non-zero, and the key read afterwards must still be the first
        // run's.
        QVERIFY(makeShop(folder.path()) != 0);
        QCOMPARE(AppConfig::load(folder.path()).databaseKey, key);
        QVERIFY(opensWithKey(shopPath(folder.path()), key));
    }

    // Files made by earlier releases carry the key that used to be built in.
    void fileWithTheOldKeyStillOpens_data() {
        QTest::addColumn<bool>("iniWithoutKey");
        QTest::newRow("no ini") << false;
        QTest::newRow("ini without a key") << true;
    }
    void fileWithTheOldKeyStillOpens() {
        QFETCH(bool, iniWithoutKey);
        // TempShop's file uses the fixed key, so with no key in the ini AppConfig::load must
        // supply one that still opens it.
        TempShop shop;
        if (iniWithoutKey) {
            QSettings ini(iniPath(shop.dir()), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Mail/From"), QStringLiteral("till@shop.test"));
        }
        QVERIFY(opensWithKey(shop.databasePath(), AppConfig::load(shop.dir()).databaseKey));
    }

    void noMailPasswordIsBuiltIn() {
        QTemporaryDir folder;
        // An empty folder has no ini, so a mail password could only come from built-in defaults,
        // and it must be empty.
        QVERIFY(AppConfig::load(folder.path()).smtpPassword.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShopKey)
#include "tst_shopkey.moc"

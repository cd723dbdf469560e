/*
 * Checks that restoring a written backup swaps the shop's database file for it. Each case writes a
 * backup through plan(), then changes or rekeys the live database and closes the shop's connection
 * before calling backups::putInPlace. Afterwards the shop folder must hold the database file and
 * nothing else. In one case a write-ahead log is left behind, and it must not be replayed over the
 * restored copy. In the other, the backup is sealed with a different key, so the restore must
 * throw BackupError and leave the file as it was.
 */
#include "backup/BackupError.h"
#include "backup/BackupFiles.h"
#include "backup/BackupWriter.h"
#include "backup/Restore.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/OnlineBackup.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ShopTemplate.h"
#include "tests/support/ShopTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

class RestoreTest : public ShopTest {
    Q_OBJECT

    backups::Plan plan() {
        // Backs up the shop's own database, with its own key, into the default folder beside it.
        return {shop().databasePath(), shoptemplate::fastKey(),
                backups::defaultFolder(shop().databasePath()), 14};
    }
    // SQLite keeps its write-ahead log beside the database under this name, holding pages not yet
    // copied into the main file.
    QString log() { return shop().databasePath() + QStringLiteral("-wal"); }

private slots:
    void putsTheBackupInPlace_data() {
        QTest::addColumn<bool>("logLeftBehind");
        QTest::newRow("closed cleanly") << false;
        // A reader (a backup under way) was still open when the till closed its connection.
        QTest::newRow("log left by a reader") << true;
    }
    void putsTheBackupInPlace() {
        QFETCH(bool, logLeftBehind);
        addSampleBills(db(), 4);
        const backups::Written backup = backups::write(plan());
        // With automatic checkpoints off, bills 5 to 9 stay in the log and are not copied into the
        // main file, so a log left behind carries them.
        db().execute("PRAGMA wal_autocheckpoint=0");
        for (qint64 billNo = 5; billNo <= 9; ++billNo)
            bills::insert(db(), sampleBill(billNo));
        {
            Database reader(shop().databasePath(), shoptemplate::fastKey(),
                            Database::Mode::ReadOnly);
            // The shop's connection closes while the reader is still open, so it is not the last
            // connection and the log is neither folded in nor removed.
            if (logLeftBehind)
                db().disconnect();
        }
        db().disconnect();
        // Only the case with a reader may leave a non-empty log; a clean close leaves none.
        QCOMPARE(QFileInfo(log()).size() > 0, logLeftBehind);

        backups::putInPlace(backup.path, shop().databasePath(), shoptemplate::fastKey());
        // putInPlace must remove the stale log; otherwise reopening would replay bills 5 to 9 over
        // the four restored ones.
        QVERIFY(!QFileInfo::exists(log()));
        QCOMPARE(QDir(shop().dir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Main_Data.mdb")});
        db().reconnect();
        QCOMPARE(onlinebackup::contents(db()).bills, 4);
        onlinebackup::checkSound(db());
    }

    void aBackupThatDoesNotOpenChangesNothing() {
        addSampleBills(db(), 3);
        backups::Plan other = plan();
        other.key = QStringLiteral("another shop's key");
        {
            Database foreign(shop().databasePath(), shoptemplate::fastKey());
            // Rekeys the live database so the backup written next is sealed under the other key;
            // the doubled quote escapes the apostrophe inside the SQL string.
            foreign.execute("PRAGMA rekey = 'another shop''s key'");
        }
        const backups::Written backup = backups::write(other);
        {
            // Rekeys back to the shop's own key, so only the backup is in a key that putInPlace
            // will not be given.
            Database back(shop().databasePath(), other.key);
            back.execute(("PRAGMA rekey = \"" + shoptemplate::fastKey() + "\"").toUtf8());
        }
        db().disconnect();
        const QByteArray before = digestOf(shop().databasePath());
        QVERIFY_THROWS_EXCEPTION(
            BackupError,
            backups::putInPlace(backup.path, shop().databasePath(), shoptemplate::fastKey()));
        // A byte-for-byte digest: the refused restore must leave the live file untouched and, as
        // the next check shows, no stray file beside it.
        QCOMPARE(digestOf(shop().databasePath()), before);
        QCOMPARE(QDir(shop().dir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Main_Data.mdb")});
    }
};

QTEST_GUILESS_MAIN(RestoreTest)
#include "tst_restore.moc"

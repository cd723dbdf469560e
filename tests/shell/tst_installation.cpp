/*
 * Tests the installation helpers, working only inside QTemporaryDir folders. place takes the
 * folder the program runs from and the bin folder it was built for. From those it decides whether
 * the program counts as installed, and so where the shop data and resources live.
 * prepareShopFolder makes a fresh per-user shop folder, leaves an existing one as it is, or
 * reports a failure. The fresh-folder test reopens the new database with the key read back from
 * the folder's config, which ties the two together. The failure test checks that the text shown to
 * the user carries both the error and the folder.
 */
#include "shell/Installation.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using installation::Preparation;

namespace {

// Replaces any file at path with bytes. It returns true only when the file opened and every byte
// went out, so a short write fails the QVERIFY that wraps the call.
bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    // Paths in each row are relative to a scratch root. Two spellings of one existing folder count
    // as installed: a trailing slash, or the bin link made below. A build folder, a bin folder
    // that does not exist, or two missing folders do not.
    void installedOnlyInTheBinFolderItWasBuiltFor_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("bin");
        QTest::addColumn<bool>("installed");
        QTest::newRow("the bin folder") << "usr/bin"
                                        << "usr/bin" << true;
        QTest::newRow("written with a trailing slash") << "usr/bin"
                                                       << "usr/bin/" << true;
        QTest::newRow("reached through a link") << "bin"
                                                << "usr/bin" << true;
        QTest::newRow("a build folder") << "build/bin"
                                        << "usr/bin" << false;
        QTest::newRow("a bin folder that does not exist") << "build/bin"
                                                          << "opt/bin" << false;
        QTest::newRow("neither exists") << "nowhere/bin"
                                        << "opt/bin" << false;
    }

    void installedOnlyInTheBinFolderItWasBuiltFor() {
        QFETCH(QString, program);
        QFETCH(QString, bin);
        QFETCH(bool, installed);
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("usr/bin")) && dir.mkpath(QStringLiteral("build/bin")));
        // bin is a symbolic link to usr/bin, so the "reached through a link" row passes two
        // different paths that name one folder.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("usr/bin")), dir.filePath("bin")));
        const QString share = dir.filePath(QStringLiteral("usr/share/quillmere"));
        const QString data = dir.filePath(QStringLiteral("home/.local/share/Quillmere"));

        // When installed, the shop goes to the per-user data folder and resources go to share.
        // Otherwise both stay in the program's own folder, which the two comparisons below check.
        const installation::Folders folders =
            installation::place(dir.filePath(program), dir.filePath(bin), share, data);
        QCOMPARE(folders.installed, installed);
        QCOMPARE(folders.shop, installed ? data : dir.filePath(program));
        QCOMPARE(folders.resources, installed ? share : dir.filePath(program));
    }

    void firstStartMakesAFreshShopInANewOwnerOnlyFolder() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".local/share/Quillmere"));
        QString error;
        QCOMPARE(installation::prepareShopFolder(folder, error), Preparation::MadeFresh);
        // Octal 0700 gives read, write and search to the owner and nothing to group or others.
        QCOMPARE(permissionBits(folder), 0700);
        // No lock is left behind for the till to trip over.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList({QStringLiteral("Main_Data.mdb"), QStringLiteral("Quillmere.ini")}));
        const QString shop = QDir(folder).filePath(QStringLiteral("Main_Data.mdb"));
        // The key comes from the config written into the new folder. Opening the database with it
        // and loading a settings record proves the database was made with that key, and Firsttime
        // "1" marks a first start.
        const QString key = AppConfig::load(folder).databaseKey;
        QVERIFY(!key.isEmpty());
        Database db(shop, key);
        const std::optional<SettingsRecord> settings = settings::load(db);
        QVERIFY(settings);
        QCOMPARE(settings->Firsttime, QStringLiteral("1"));
    }

    // A shop already there, or a key whose shop is gone, is left for start-up as it is.
    void laterStartsLeaveTheFolderAlone_data() {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("a shop and its key") << QStringList{"Main_Data.mdb", "Quillmere.ini"};
        QTest::newRow("a key whose shop is gone") << QStringList{"Quillmere.ini"};
        QTest::newRow("a shop made with the old key") << QStringList{"Main_Data.mdb"};
    }

    void laterStartsLeaveTheFolderAlone() {
        QFETCH(QStringList, files);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        for (const QString& file : files)
            QVERIFY(write(dir.filePath(file), file.toUtf8()));
        QString error;
        // Each file holds its own name as content. Matching SHA-256 digests afterwards show that
        // no file was rewritten, and the listing shows that none was added or removed.
        QCOMPARE(installation::prepareShopFolder(folder.path(), error), Preparation::Ready);
        QCOMPARE(dir.entryList(QDir::Files), QStringList(files));
        for (const QString& file : files)
            QCOMPARE(digestOf(dir.filePath(file)),
                     QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha256));
    }

    void aShopOnAServerNeedsNoFile() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        // With a database URL in the environment the shop lives on a server, so no folder is made.
        // The variable is unset before any comparison, because a failing QCOMPARE returns at once
        // and would leave it set for later tests.
        qputenv("QUILLMERE_DB_URL", "postgresql://till@127.0.0.1:5432/shop");
        QString error;
        const Preparation preparation = installation::prepareShopFolder(folder, error);
        qunsetenv("QUILLMERE_DB_URL");
        QCOMPARE(preparation, Preparation::Ready);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void aFolderThatCannotBeMadeIsReported_data() {
        QTest::addColumn<bool>("unknown");
        QTest::newRow("no data folder known") << true;
        QTest::newRow("a file where the folder's parent should be") << false;
    }

    void aFolderThatCannotBeMadeIsReported() {
        QFETCH(bool, unknown);
        QTemporaryDir home;
        // A plain file named share stands where the folder's parent would be, so making
        // share/Quillmere must fail. The other row passes an empty path instead.
        QVERIFY(write(home.filePath(QStringLiteral("share")), "not a folder"));
        const QString folder =
            unknown ? QString() : home.filePath(QStringLiteral("share/Quillmere"));
        QString error;
        QCOMPARE(installation::prepareShopFolder(folder, error), Preparation::Failed);
        QVERIFY(!error.isEmpty());
        // The message must quote the error and show the folder in native separators.
        const QString text = installation::preparationFailedText(folder, error);
        QVERIFY(text.contains(error));
        QVERIFY(text.contains(QDir::toNativeSeparators(folder)));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"

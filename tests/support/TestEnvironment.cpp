/*
 * Gives the tests their shops and process settings. Each TempShop copies the template file. When
 * QUILLMERE_TEST_ENGINE is "server", it also makes a database on the one shared PostgreSQL
 * cluster, points the folder's ini file at it and creates the schema there. open() then connects
 * to whichever the shop uses.
 */
#include "tests/support/TestEnvironment.h"

#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ShopTemplate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {
// One server for the whole test process, started when its first shop is made.
PgCluster& testServer() {
    // Started once on first use; each call checks again that it is running and throws otherwise.
    static PgCluster cluster;
    if (!cluster.isRunning())
        throw StoreError("no PostgreSQL server for the tests: " + cluster.error().toStdString());
    return cluster;
}
} // namespace

bool testsRunOnServer() {
    return qgetenv("QUILLMERE_TEST_ENGINE") == "server";
}

TempShop::TempShop() {
    // Every shop gets the file, even on a server, so databasePath() always names a real file.
    if (!QFile::copy(shoptemplate::path(), databasePath()))
        throw StoreError("cannot copy the template shop file");
    if (!testsRunOnServer())
        return;
    server_.url = testServer().createDatabase();
    if (server_.url.isEmpty())
        throw StoreError("cannot make a test database: " + testServer().error().toStdString());
    // A till started in the shop's folder opens the server's shop.
    QSettings ini(QDir(dir()).filePath(QStringLiteral("Quillmere.ini")), QSettings::IniFormat);
    // The URL goes into the folder's Quillmere.ini, so a till started in that folder opens the
    // server's shop.
    ini.setValue(QStringLiteral("Database/Url"), server_.url);
    ini.sync();
    try {
        Database db(server_);
        // The fresh server database gets the schema on a connection that closes at the end of the
        // try block.
        schema::createFresh(db);
    } catch (const StoreError& error) {
        // Qt Test names no exception's text.
        qCritical("cannot make a shop on the test server: %s", error.what());
        // The text is logged before rethrowing so that it appears in the test output.
        throw;
    }
}

QString TempShop::databasePath() const {
    return QDir(folder_.path()).filePath(QStringLiteral("Main_Data.mdb"));
}

QString TempShop::key() {
    // Reads the configuration from a path with no file, so the key is the one AppConfig falls back
    // to.
    return AppConfig::load(QStringLiteral("/nonexistent")).databaseKey;
}

std::unique_ptr<Database> TempShop::open() const {
    if (server_.isSet())
        return std::make_unique<Database>(server_);
    // The file is a copy of the template and shares its salt, so the template's fast key opens it.
    auto db = std::make_unique<Database>(databasePath(), shoptemplate::fastKey());
    db->enableDurableWrites();
    return db;
}

bool opensWithKey(const QString& path, const QString& key) {
    try {
        // Success is judged only by whether opening throws StoreError; the connection closes at
        // once.
        Database db(path, key);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

int permissionBits(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Keeps the permission and special bits; a mode of 0100600 becomes 0600.
    return int(info.st_mode & 07777);
}

void prepareTestProcess() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    // Unset so that no key from the caller's environment reaches the code under test.
    qunsetenv("QUILLMERE_DB_KEY");
}

QByteArray digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads the whole file, so two digests are equal only when the bytes are.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

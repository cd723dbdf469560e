#include "tests/support/TestEnvironment.h"

#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>

TempShop::TempShop() {
    Database db(databasePath(), key(), Database::Mode::CreateNew);
    schema::createFresh(db);
}

QString TempShop::databasePath() const {
    return QDir(folder_.path()).filePath(QStringLiteral("Main_Data.mdb"));
}

QString TempShop::key() {
    return AppConfig::load(QStringLiteral("/nonexistent")).databaseKey;
}

std::unique_ptr<Database> TempShop::open() const {
    auto db = std::make_unique<Database>(databasePath(), key());
    db->enableDurableWrites();
    return db;
}

void prepareTestProcess() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("QUILLMERE_DB_KEY");
}

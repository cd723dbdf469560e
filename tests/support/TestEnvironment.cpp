#include "tests/support/TestEnvironment.h"

#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "tests/support/ShopTemplate.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

TempShop::TempShop() {
    if (!QFile::copy(shoptemplate::path(), databasePath()))
        throw StoreError("cannot copy the template shop file");
}

QString TempShop::databasePath() const {
    return QDir(folder_.path()).filePath(QStringLiteral("Main_Data.mdb"));
}

QString TempShop::key() {
    return AppConfig::load(QStringLiteral("/nonexistent")).databaseKey;
}

std::unique_ptr<Database> TempShop::open() const {
    auto db = std::make_unique<Database>(databasePath(), shoptemplate::fastKey());
    db->enableDurableWrites();
    return db;
}

bool opensWithKey(const QString& path, const QString& key) {
    try {
        Database db(path, key);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

void prepareTestProcess() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("QUILLMERE_DB_KEY");
}

#include "tests/support/TestEnvironment.h"

#include "shell/AppExit.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Globals.h"
#include "store/StoreError.h"
#include "tests/support/ShopTemplate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

EndRecorder::EndRecorder() {
    AppExit::install([this](int) { ++count; });
}

EndRecorder::~EndRecorder() {
    AppExit::install({});
}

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

void prepareTestProcess() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("QUILLMERE_DB_KEY");
    globals() = Globals{};
}

void deleteAllWindows() {
    // Deleting one window can take others with it (a tooltip goes with its widget).
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QApplication::processEvents();
    globals() = Globals{};
}

#include "tests/support/TestEnvironment.h"

#include "shell/AppExit.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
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

void deleteAllWindows() {
    // Deleting one window can take others with it (a tooltip goes with its widget).
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QApplication::processEvents();
}

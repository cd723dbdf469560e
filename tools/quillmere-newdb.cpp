// Writes a fresh, encrypted Main_Data.mdb at the newest schema version into the folder given;
// never overwrites one.
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillmere-newdb DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "quillmere-newdb: no such folder: %s\n", argv[1]);
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("Main_Data.mdb"));
    if (QFile::exists(path)) {
        std::fprintf(stderr, "quillmere-newdb: %s exists already; not overwritten\n",
                     qPrintable(QDir::toNativeSeparators(path)));
        return 1;
    }
    // The key comes from the program's own settings, so the till opens what this writes.
    const AppConfig config = AppConfig::load(QCoreApplication::applicationDirPath());
    try {
        Database db(path, config.databaseKey, Database::Mode::CreateNew);
        schema::createFresh(db);
    } catch (const StoreError& error) {
        QFile::remove(path);
        std::fprintf(stderr, "quillmere-newdb: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}

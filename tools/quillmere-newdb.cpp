// Writes a fresh, encrypted Main_Data.mdb at the newest schema version into the folder given,
// with its key in Quillmere.ini there; never overwrites a file or a key.
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ShopKey.h"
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
    // A key set in the environment wins, as in the till. Otherwise the file gets a key of its
    // own in Quillmere.ini beside it, written before the file so that it never lacks its key;
    // a key the ini holds already is kept.
    QString key = qEnvironmentVariable("QUILLMERE_DB_KEY");
    try {
        if (key.isEmpty())
            key = shopkey::ensureInFolder(dir.path());
        Database db(path, key, Database::Mode::CreateNew);
        schema::createFresh(db);
    } catch (const StoreError& error) {
        QFile::remove(path);
        std::fprintf(stderr, "quillmere-newdb: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}

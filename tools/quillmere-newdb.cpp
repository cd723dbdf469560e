// Writes a fresh, encrypted Main_Data.mdb at the newest schema version into the folder given,
// with its key in Quillmere.ini there; never overwrites a file or a key. With --url, makes the
// shop's tables in an empty database on a PostgreSQL server instead, and never touches a database
// that holds any table.
#include "store/Database.h"
#include "store/FreshShop.h"
#include "store/Migrations.h"
#include "store/PgConnect.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/StoreError.h"
#include "tools/ServerTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

int makeOnServer(const QString& url) {
    QString refusal;
    const std::optional<ServerAddress> address = serverTarget(url, refusal);
    if (!address) {
        std::fprintf(stderr, "quillmere-newdb: %s\n", qPrintable(refusal));
        return 2;
    }
    const QString place = pgconnect::placeOf(address->url);
    try {
        Database db(*address);
        if (!serverschema::isEmpty(db)) {
            std::fprintf(stderr,
                         "quillmere-newdb: the database at %s is not empty; nothing was "
                         "changed\n",
                         qPrintable(place));
            return 1;
        }
        schema::createFresh(db);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "quillmere-newdb: %s\n", error.what());
        return 1;
    }
    std::printf("%s: a new shop, schema version %d\n", qPrintable(place),
                migrations::newestVersion());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--url") == 0)
        return makeOnServer(QString::fromLocal8Bit(argv[2]));
    if (argc != 2 || qstrcmp(argv[1], "--url") == 0) {
        std::fprintf(stderr, "usage: quillmere-newdb DIR\n"
                             "       quillmere-newdb --url postgresql://user@host:port/dbname\n"
                             "The server's password comes from QUILLMERE_DB_PASSWORD or "
                             "~/.pgpass, its certificate authority from QUILLMERE_DB_CA.\n");
        return 2;
    }
    QString path;
    try {
        path = freshshop::makeInFolder(QString::fromLocal8Bit(argv[1]));
    } catch (const StoreError& error) {
        std::fprintf(stderr, "quillmere-newdb: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}

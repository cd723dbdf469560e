// Times backups::write on the shop file named on the command line (key from QUILLMERE_DB_KEY, else
// the default), three times into a temporary folder, and the listing's read of one backup.
#include "backup/BackupWriter.h"
#include "store/AppConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SHOPFILE\n", argv[0]);
        return 2;
    }
    const QString shop = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir folder;
    const backups::Plan plan{shop, AppConfig::load(QStringLiteral("/nonexistent")).databaseKey,
                             folder.path(), 1};
    std::vector<qint64> times;
    backups::Written written;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        written = backups::write(plan);
        times.push_back(clock.elapsed());
    }
    std::sort(times.begin(), times.end());
    QElapsedTimer clock;
    clock.start();
    const backups::BackupInfo info = backups::inspect(written.path, {}, plan.key);
    std::printf("%s: %lld bytes, %lld bills; backup median %lld ms (min %lld, max %lld); "
                "listing read %lld ms\n",
                qPrintable(QFileInfo(shop).fileName()), QFileInfo(shop).size(),
                static_cast<long long>(info.bills), static_cast<long long>(times[1]),
                static_cast<long long>(times[0]), static_cast<long long>(times[2]),
                static_cast<long long>(clock.elapsed()));
    return 0;
}

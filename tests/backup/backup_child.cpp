// Backs up the shop file argv[1] into the folder argv[2] with the key in QUILLMERE_DB_KEY, a few
// pages at a time with a pause after each, and says "copying" once the copy is under way.
#include "backup/BackupWriter.h"

#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    backups::Plan plan{QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("QUILLMERE_DB_KEY"),
                       QString::fromLocal8Bit(argv[2]), 14, 8};
    bool told = false;
    try {
        backups::write(plan, [&told](int, int) {
            if (!told) {
                std::puts("copying");
                std::fflush(stdout);
                told = true;
            }
            QThread::msleep(5);
            return true;
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

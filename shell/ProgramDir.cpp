/*
 * Keeps one process-wide folder setting; while it is empty, the folder of the running program is
 * used.
 */
#include "shell/ProgramDir.h"

#include <QCoreApplication>

namespace {
QString& chosenFolder() {
    // A function-local static, created on first use.
    static QString folder;
    return folder;
}
} // namespace

QString programDir() {
    const QString& folder = chosenFolder();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setProgramDir(const QString& folder) {
    chosenFolder() = folder;
}

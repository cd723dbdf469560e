#pragma once

#include "backup/BackupWriter.h"

#include <chrono>

struct AppConfig;

namespace backups {

// The shop file in `programDir`, its key, and the [Backup] settings of Quillmere.ini.
Plan planFor(const QString& programDir, const AppConfig& config);
std::chrono::milliseconds intervalOf(const AppConfig& config);

} // namespace backups

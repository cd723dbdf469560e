#pragma once

#include <chrono>

class BackupService;

// The backup taken as the till closes: the program waits for it, showing its progress, for at
// most `bound`; the owner may skip it. A backup already under way is waited for first.
void backUpAtExit(BackupService& service, std::chrono::seconds bound);

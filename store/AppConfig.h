#pragma once

#include "store/ServerAddress.h"

#include <QString>

// Settings that must not be built into the program: read from Quillmere.ini beside the program,
// then overridden by QUILLMERE_* environment variables.
struct AppConfig {
    QString databaseKey;
    // [Database] Url, Password, CaFile: set, the shop lives on that PostgreSQL server instead.
    ServerAddress server;
    QString smtpUrl;
    QString smtpUser;
    QString smtpPassword;
    QString smtpFrom;
    QString smtpCaFile;
    // [Backup]: hours between backups while the till runs (0: none), how many to keep, and the
    // folder (empty: "Backups" beside the shop file; a relative one is beside it too).
    int backupIntervalHours = 4;
    int backupKeep = 14;
    QString backupFolder;
    // [Till] Name: what this till's shifts are filed under; else the machine's host name.
    QString tillName;

    static AppConfig load(const QString& programDir);
};

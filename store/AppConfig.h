#pragma once

#include <QString>

// Settings that must not be built into the program: read from Quillmere.ini beside the program,
// then overridden by QUILLMERE_* environment variables.
struct AppConfig {
    QString databaseKey;
    QString smtpUrl;
    QString smtpUser;
    QString smtpPassword;
    QString smtpFrom;
    QString smtpCaFile;

    static AppConfig load(const QString& programDir);
};

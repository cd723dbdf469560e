/*
 * Loads the till's settings from the ini file in the given folder. Each text setting read through
 * pick lets a non-empty environment variable override the ini, and the ini override a built-in
 * fallback. Number settings come from the ini only. Each is kept only when it parses as an integer
 * and falls in its range; otherwise the struct's default stays. The till's name falls back to the
 * machine's host name when it is blank.
 */
#include "store/AppConfig.h"

#include <QDir>
#include <QSettings>
#include <QSysInfo>

namespace {
// A variable that is set but empty counts as unset. For example, an empty QUILLMERE_SMTP_USER
// still yields the ini's Mail/User, or the fallback if the ini has none.
QString pick(const QSettings& ini, const char* key, const char* environment,
             const QString& fallback) {
    const QByteArray fromEnvironment = qgetenv(environment);
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    return ini.value(QLatin1String(key), fallback).toString();
}
} // namespace

AppConfig AppConfig::load(const QString& programDir) {
    const QSettings ini(QDir(programDir).filePath(QStringLiteral("Quillmere.ini")),
                        QSettings::IniFormat);
    AppConfig config;
    // New shop files get a key of their own in the ini (quillmere-newdb); this one, which
    // earlier releases carried inside the program, only still opens the files made with it.
    config.databaseKey =
        pick(ini, "Database/Key", "QUILLMERE_DB_KEY", QStringLiteral("KWD&$40213PTR7#@(!"));
    // Trimmed, so spaces around the address in the ini or the environment are dropped.
    config.server.url = pick(ini, "Database/Url", "QUILLMERE_DB_URL", QString()).trimmed();
    config.server.password = pick(ini, "Database/Password", "QUILLMERE_DB_PASSWORD", QString());
    config.server.caFile = pick(ini, "Database/CaFile", "QUILLMERE_DB_CA", QString());
    config.smtpUrl = pick(ini, "Mail/Url", "QUILLMERE_SMTP_URL",
                          QStringLiteral("smtps://smtp.brackwell-lab.example:465"));
    config.smtpUser = pick(ini, "Mail/User", "QUILLMERE_SMTP_USER",
                           QStringLiteral("support@brackwell-lab.example"));
    // No built-in mail password: without one configured, sending fails and recovery says so.
    config.smtpPassword = pick(ini, "Mail/Password", "QUILLMERE_SMTP_PASSWORD", QString());
    config.smtpFrom = pick(ini, "Mail/From", "QUILLMERE_SMTP_FROM",
                           QStringLiteral("support@brackwell-lab.example"));
    config.smtpCaFile = pick(ini, "Mail/CaFile", "QUILLMERE_SMTP_CA", QString());
    // read is reused for each number. A missing key gives an invalid value whose toInt leaves read
    // false, so the default stays.
    bool read = false;
    const int hours = ini.value(QStringLiteral("Backup/IntervalHours")).toInt(&read);
    // An interval of 0 is accepted, while a Keep of 0 is rejected and leaves 14 backups kept.
    if (read && hours >= 0)
        config.backupIntervalHours = hours;
    const int keep = ini.value(QStringLiteral("Backup/Keep")).toInt(&read);
    if (read && keep >= 1)
        config.backupKeep = keep;
    const int port = ini.value(QStringLiteral("Agents/Port")).toInt(&read);
    // A port of 80 or 70000 is ignored, and the default 47113 stays.
    if (read && port >= 1024 && port <= 65535)
        config.agentsPort = port;
    const int grace = ini.value(QStringLiteral("Agents/GraceMinutes")).toInt(&read);
    if (read && grace >= 0 && grace <= 240)
        config.agentsGraceMinutes = grace;
    config.agentsHub = pick(ini, "Agents/Hub", "QUILLMERE_AGENTS_HUB", QString()).trimmed();
    config.agentsHubFingerprint =
        pick(ini, "Agents/HubFingerprint", "QUILLMERE_AGENTS_HUB_FINGERPRINT", QString()).trimmed();
    // The backup folder comes only from the ini and has no environment override.
    config.backupFolder = ini.value(QStringLiteral("Backup/Folder")).toString();
    config.tillName = pick(ini, "Till/Name", "QUILLMERE_TILL", QString()).trimmed();
    // A blank name would file every unnamed till's shifts together.
    if (config.tillName.isEmpty())
        config.tillName = QSysInfo::machineHostName();
    return config;
}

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
    // [Agents] Port: where the café's PCs dial in (1024 to 65535); GraceMinutes: how long an open
    // usage goes on at a PC that lost its link before it locks (0 to 240). Out of range: default.
    static constexpr int kDefaultAgentsPort = 47113;
    static constexpr int kDefaultGraceMinutes = 15;
    int agentsPort = kDefaultAgentsPort;
    int agentsGraceMinutes = kDefaultGraceMinutes;
    // [Agents] Hub and HubFingerprint: for a shop on a server, quillmere-hubd's till address
    // (wss://host:47114) and its certificate's SHA-256 fingerprint in hex.
    QString agentsHub;
    QString agentsHubFingerprint;

    static AppConfig load(const QString& programDir);
};

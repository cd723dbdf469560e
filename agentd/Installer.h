#pragma once
// `quillmere-agent install`: the settings file (kept when present), the state folder and the
// systemd unit, enabled. Under --root everything lands below that folder and systemctl works
// offline on it; --dry-run only says what it would do.
#include <QString>

class QTextStream;

struct InstallRequest {
    QString root = QStringLiteral("/");
    bool dryRun = false;
    QByteArray unitText;   // the unit file as packaged
    QString programFolder; // where quillmere-agentd is; the unit names /usr/bin unless moved
};

// 0 on success; every step and failure is told on `out`.
int install(const InstallRequest& request, QTextStream& out);

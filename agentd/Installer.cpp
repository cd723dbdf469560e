/*
 * Installs the agent in ordered steps and stops with 1 at the first failure. The settings file is
 * written only when absent, the state folder is made owner-only, and the unit is written to /etc
 * only when no packaged unit exists under /usr/lib. Then systemctl enables the unit. Every path is
 * built under the request's root, so an install into a staging folder writes nothing outside it. A
 * dry run works out the same paths and systemctl arguments and only prints them.
 */
#include "agentd/Installer.h"
#include "agentd/AgentFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString kUnitName = QStringLiteral("quillmere-agentd.service");

// Joins root and an absolute path, and cleanPath collapses the doubled slash: root "/" with
// "/etc/x" gives "/etc/x", and root "/tmp/r" gives "/tmp/r/etc/x".
QString under(const QString& root, const QString& path) {
    return QDir::cleanPath(root + QLatin1Char('/') + path);
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure at
// any step leaves whatever was at path as it was; parent folders are made first.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions,
               QTextStream& out) {
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(text) < 0 || !file.setPermissions(permissions) || !file.commit()) {
        out << "Cannot write " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    out << "Wrote " << path << Qt::endl;
    return true;
}

// Runs systemctl synchronously with its output channels merged and waits up to a minute. Success
// needs a normal exit with code 0, and on failure the merged output is copied to out.
bool runSystemctl(const QStringList& arguments, QTextStream& out) {
    QProcess systemctl;
    systemctl.setProcessChannelMode(QProcess::MergedChannels);
    systemctl.start("systemctl", arguments);
    const bool ok = systemctl.waitForFinished(60000) &&
                    systemctl.exitStatus() == QProcess::NormalExit && systemctl.exitCode() == 0;
    out << "systemctl " << arguments.join(' ') << (ok ? "" : ": failed") << Qt::endl;
    if (!ok)
        out << systemctl.readAll();
    return ok;
}

} // namespace

int install(const InstallRequest& request, QTextStream& out) {
    const QString config = under(request.root, "/etc/quillmere/agent.conf");
    const QString state = under(request.root, "/var/lib/quillmere-agent");
    const QString packagedUnit = under(request.root, "/usr/lib/systemd/system/" + kUnitName);
    const QString unit = under(request.root, "/etc/systemd/system/" + kUnitName);
    // A unit shipped by the package under /usr/lib takes precedence; the embedded unit is written
    // to /etc only when that file is absent.
    const bool ownUnit = !QFile::exists(packagedUnit);
    QByteArray unitText = request.unitText;
    const QString program = QDir(request.programFolder).filePath("quillmere-agentd");
    // ExecStart is pointed at the folder this binary runs from, so an install from elsewhere
    // starts the right program: with programFolder /opt/q/bin the line becomes
    // ExecStart=/opt/q/bin/quillmere-agentd.
    unitText.replace("ExecStart=/usr/bin/quillmere-agentd", "ExecStart=" + program.toUtf8());
    // On the live system the unit is also started now; under another root, systemctl only enables
    // it in that tree through --root.
    const QStringList enable = request.root == QLatin1String("/")
                                   ? QStringList{"enable", "--now", kUnitName}
                                   : QStringList{"--root=" + request.root, "enable", kUnitName};

    if (request.dryRun) {
        out << (QFile::exists(config) ? "Would keep " : "Would write ") << config << "\n"
            << "Would make " << state << " (0700)\n";
        if (ownUnit)
            out << "Would write " << unit << " (ExecStart=" << program << ")\n";
        out << "Would run systemctl " << enable.join(' ') << Qt::endl;
        return 0;
    }
    // An existing settings file is kept untouched so a reinstall never overwrites the admin's
    // edits; a new one gets mode 0644.
    if (QFile::exists(config))
        out << "Kept " << config << Qt::endl;
    else if (!writeFile(config, AgentConfig::defaultText(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
                        out))
        return 1;
    // The state folder gets mode 0700 even when it already existed.
    if (!QDir().mkpath(state) ||
        !QFile::setPermissions(state, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        out << "Cannot make " << state << Qt::endl;
        return 1;
    }
    if (ownUnit &&
        !writeFile(unit, unitText,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, out))
        return 1;
    // daemon-reload runs only on the live system, so systemd reads a newly written unit before
    // enable.
    if (request.root == QLatin1String("/") && !runSystemctl({"daemon-reload"}, out))
        return 1;
    return runSystemctl(enable, out) ? 0 : 1;
}

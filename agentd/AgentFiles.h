#pragma once
// What the agent keeps between runs, in its state folder (root only): the hub it was paired with
// (hub.json) and the highest epoch it accepted (state.json), and its settings (agent.conf).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct HubPin {
    QUrl url;
    QByteArray fingerprint; // raw SHA-256
};

std::optional<HubPin> loadHubPin(const QString& stateFolder, QString* error);
bool saveHubPin(const QString& stateFolder, const HubPin& pin, QString* error);

// 0 when none was saved yet.
qint64 loadEpoch(const QString& stateFolder);
bool saveEpoch(const QString& stateFolder, qint64 epoch, QString* error);

struct AgentConfig {
    QString sessionUser = QStringLiteral("customer");
    QString display = QStringLiteral(":0");
    QString xauthority;
    QString cafeName;
    // Program and arguments; "%u" stands for the session's user.
    QStringList logoff{"loginctl", "terminate-user", "%u"};
    QStringList shutdown{"systemctl", "poweroff"};
    QStringList reboot{"systemctl", "reboot"};
    QStringList endSession{"loginctl", "terminate-user", "%u"}; // when the lock window keeps dying

    // A missing file gives the defaults; a file that cannot be read or names an empty command
    // gives an error.
    static std::optional<AgentConfig> load(const QString& path, QString* error);
    static QByteArray defaultText();
};

// The program and arguments to run, "%u" replaced by the user as a whole argument only, so a
// user name can never add an argument or reach a shell.
QStringList commandFor(const QStringList& command, const QString& user);

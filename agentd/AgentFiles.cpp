/*
 * Reads and writes the agent's JSON state files and its INI settings. JSON goes through readObject
 * and writeObject, which turn any failure into an error text. loadHubPin and loadEpoch then check
 * the fields themselves. AgentConfig::load lays the file over the struct's defaults before
 * refusing an empty command or user, and commandFor fills the session user into a stored command
 * when it is run.
 */
#include "agentd/AgentFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>

namespace {

// Only this much of a state file is parsed; a longer file is cut off and so reads as damaged.
constexpr qint64 kMaxStateFileBytes = 64 * 1024;

std::optional<QJsonObject> readObject(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(file.read(kMaxStateFileBytes), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("%1 is damaged").arg(path);
        return std::nullopt;
    }
    return document.object();
}

// Whole or not at all, readable by root alone.
bool writeObject(const QString& path, const QJsonObject& object, QString* error) {
    // QSaveFile writes to a temporary file and only commit() puts it in place, so a failed write
    // leaves the old file as it was; the mode is set before any content is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(QJsonDocument(object).toJson()) < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QStringList commandSetting(const QSettings& settings, const QString& key,
                           const QStringList& fallback) {
    const QVariant value = settings.value(key);
    // A key absent from the file keeps the default command.
    if (!value.isValid())
        return fallback;
    // QSettings reads a value with commas as a list; a command is one line.
    const QString line = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    // The line is split at spaces, honouring quotes, so "loginctl terminate-user %u" gives three
    // arguments.
    return QProcess::splitCommand(line);
}

} // namespace

std::optional<HubPin> loadHubPin(const QString& stateFolder, QString* error) {
    const QString path = QDir(stateFolder).filePath("hub.json");
    if (!QFile::exists(path)) {
        *error = QStringLiteral("This PC is not paired with a hub.");
        return std::nullopt;
    }
    const auto object = readObject(path, error);
    if (!object)
        return std::nullopt;
    const QUrl url((*object)["url"].toString(), QUrl::StrictMode);
    // fromHex skips characters that are not hex digits, so a bad string shows up as a wrong
    // length.
    const QByteArray fingerprint =
        QByteArray::fromHex((*object)["fingerprint"].toString().toLatin1());
    // Anything but a wss URL with a host, or a fingerprint that is not 32 bytes (one SHA-256),
    // makes the whole file count as damaged.
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty() ||
        fingerprint.size() != 32) {
        *error = QStringLiteral("%1 is damaged").arg(path);
        return std::nullopt;
    }
    return HubPin{url, fingerprint};
}

bool saveHubPin(const QString& stateFolder, const HubPin& pin, QString* error) {
    return writeObject(QDir(stateFolder).filePath("hub.json"),
                       QJsonObject{{"url", pin.url.toString()},
                                   {"fingerprint", QString::fromLatin1(pin.fingerprint.toHex())}},
                       error);
}

qint64 loadEpoch(const QString& stateFolder) {
    QString error;
    const auto object = readObject(QDir(stateFolder).filePath("state.json"), &error);
    if (!object)
        return 0;
    const double epoch = (*object)["epoch"].toDouble(-1);
    // A JSON number is a double. A value outside 0 to 2^53-1, the range a double holds exactly,
    // gives 0, and so does a missing or unreadable file.
    return epoch >= 0 && epoch <= double((qint64(1) << 53) - 1) ? qint64(epoch) : 0;
}

bool saveEpoch(const QString& stateFolder, qint64 epoch, QString* error) {
    return writeObject(QDir(stateFolder).filePath("state.json"), QJsonObject{{"epoch", epoch}},
                       error);
}

std::optional<AgentConfig> AgentConfig::load(const QString& path, QString* error) {
    AgentConfig config;
    if (!QFile::exists(path))
        return config;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        *error = QStringLiteral("Cannot read %1").arg(path);
        return std::nullopt;
    }
    // Each value falls back to the default already held in config; XAuthority and CafeName fall
    // back to empty.
    config.sessionUser = settings.value("Session/User", config.sessionUser).toString();
    config.display = settings.value("Session/Display", config.display).toString();
    config.xauthority = settings.value("Session/XAuthority").toString();
    config.cafeName = settings.value("Look/CafeName").toString();
    config.logoff = commandSetting(settings, "Commands/Logoff", config.logoff);
    config.shutdown = commandSetting(settings, "Commands/Shutdown", config.shutdown);
    config.reboot = commandSetting(settings, "Commands/Reboot", config.reboot);
    config.endSession = commandSetting(settings, "Commands/EndSession", config.endSession);
    // A command set to an empty value splits into no arguments and is refused here, since
    // runCommand takes its first element as the program.
    for (const QStringList* command :
         {&config.logoff, &config.shutdown, &config.reboot, &config.endSession})
        if (command->isEmpty()) {
            *error = QStringLiteral("%1 names an empty command").arg(path);
            return std::nullopt;
        }
    // "User=" with nothing after it clears the default and is refused.
    if (config.sessionUser.isEmpty()) {
        *error = QStringLiteral("%1 names no session user").arg(path);
        return std::nullopt;
    }
    return config;
}

// The text states the same values as AgentConfig's defaults, so writing it out changes nothing.
QByteArray AgentConfig::defaultText() {
    return "# quillmere-agentd: the café PC's agent service.\n"
           "[Session]\n"
           "# The account the customer's X session runs as, and its display.\n"
           "User=customer\n"
           "Display=:0\n"
           "# The X authority file, readable by that user, when the display needs one.\n"
           "# XAuthority=/home/customer/.Xauthority\n"
           "\n"
           "[Look]\n"
           "# CafeName=\n"
           "\n"
           "[Commands]\n"
           "# %u stands for the session's user.\n"
           "Logoff=loginctl terminate-user %u\n"
           "Shutdown=systemctl poweroff\n"
           "Reboot=systemctl reboot\n"
           "EndSession=loginctl terminate-user %u\n";
}

QStringList commandFor(const QStringList& command, const QString& user) {
    QStringList filled = command;
    // Only an argument that is exactly %u is replaced; "/home/%u" stays as written.
    for (QString& argument : filled)
        if (argument == QLatin1String("%u"))
            argument = user;
    return filled;
}

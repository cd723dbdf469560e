// quillmere-agent: the administrator's command for a café PC's agent (pair, install, status).
#include "agent/net/Identity.h"
#include "agentd/AgentFiles.h"
#include "agentd/Installer.h"
#include "agentd/LockLine.h"
#include "agentd/Pairing.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTextStream>
#include <unistd.h>

namespace {

// Upper-case hex with a colon between bytes: the bytes 0xab 0x01 give "AB:01".
QString colonHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(':')).toUpper();
}

// A locked screen shows its notice when there is one. Otherwise the time is split into hours,
// minutes and seconds: 3725000 ms is 3725 s and prints "01:02:05". Hours are not wrapped, so 100
// hours prints as 100.
QString screenText(const lockline::LockScreen& shown) {
    if (shown.screen.locked)
        return shown.screen.notice.isEmpty() ? QStringLiteral("locked")
                                             : QStringLiteral("locked: ") + shown.screen.notice;
    const qint64 seconds = shown.screen.ms / 1000;
    return QStringLiteral("in use, %1 %2:%3:%4")
        .arg(shown.screen.shown == agent::TimeShown::Remaining ? "left" : "used")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

// Prints what is stored in the state folder, then asks the running service over the lock socket.
// Exit code 3 means the service could not be reached or sent no readable screen within the waits.
int status(const QString& stateFolder, const QString& socketPath, QTextStream& out) {
    QString error;
    const auto pin = loadHubPin(stateFolder, &error);
    // A missing or unreadable pin shows the load error in its place.
    out << "Hub: " << (pin ? pin->url.toString() + "  " + colonHex(pin->fingerprint) : error)
        << "\n";
    // The PC's fingerprint line is left out when no identity can be loaded.
    if (const auto identity = agent::net::Identity::load(stateFolder, &error))
        out << "This PC: " << colonHex(identity->fingerprint()) << "\n";
    out << "Last command number (epoch): " << loadEpoch(stateFolder) << "\n";
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000)) {
        out << "Service: not running" << Qt::endl;
        return 3;
    }
    std::optional<lockline::LockScreen> shown;
    // The service writes its current screen as soon as it admits a connection, so the first whole
    // line is enough. Each wait lasts up to 2 s, and chopped(1) removes the newline before
    // readScreen.
    while (!shown && socket.waitForReadyRead(2000))
        if (socket.canReadLine())
            shown = lockline::readScreen(socket.readLine().chopped(1));
    out << "Service: " << (shown ? screenText(*shown) : QStringLiteral("not answering"))
        << Qt::endl;
    return shown ? 0 : 3;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quillmere-agent");
    QTextStream out(stdout);
    QTextStream in(stdin);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The café PC's agent.\n"
        "  pair wss://HOST[:PORT]  pair this PC with the till's hub (the till opens \"Add PC\")\n"
        "  install                 write the settings, install and enable the service\n"
        "  status                  show the pairing and what the PC shows now");
    parser.addHelpOption();
    parser.addPositionalArgument("command", "pair, install or status");
    parser.addOptions({
        {"state", "The agent's state folder.", "folder", "/var/lib/quillmere-agent"},
        {"socket", "The service's lock socket.", "path", "/run/quillmere-agent/lockui.sock"},
        {"root", "install: install below this folder instead of /.", "folder", "/"},
        {"dry-run", "install: only say what would be done."},
        {"timeout", "pair: seconds to wait for the till's confirmation.", "seconds", "120"},
    });
    parser.process(app);
    const QStringList words = parser.positionalArguments();
    const QString command = words.value(0);

    // status runs for any user, since it only reads files and connects to the socket.
    if (command == QLatin1String("status") && words.size() == 1)
        return status(parser.value("state"), parser.value("socket"), out);
    // Every other command needs root, except a dry-run install, which writes nothing.
    if (::geteuid() != 0 && !(command == QLatin1String("install") && parser.isSet("dry-run"))) {
        out << "quillmere-agent " << command << " needs root (sudo)." << Qt::endl;
        return 1;
    }
    if (command == QLatin1String("pair") && words.size() == 2) {
        const QUrl hub = hubUrlFrom(words[1]);
        if (!hub.isValid()) {
            out << "Give the hub as wss://HOST:PORT, for example wss://192.168.1.10:47113"
                << Qt::endl;
            return 2;
        }
        // toInt gives 0 for text that is not a number, so such text is refused with the same
        // message as zero or a negative value.
        const int seconds = parser.value("timeout").toInt();
        if (seconds <= 0) {
            out << "--timeout takes a number of seconds" << Qt::endl;
            return 2;
        }
        // The machine's host name is passed as the PC's id for the identity and the hello.
        return pair({hub, parser.value("state"), QSysInfo::machineHostName(), seconds * 1000}, in,
                    out);
    }
    if (command == QLatin1String("install") && words.size() == 1) {
        // The unit text comes from the program's embedded Qt resource.
        QFile unit(":/agent/quillmere-agentd.service");
        if (!unit.open(QIODevice::ReadOnly))
            return 1;
        // The root is made absolute, so every path that install builds under it is absolute.
        return install({QDir(parser.value("root")).absolutePath(), parser.isSet("dry-run"),
                        unit.readAll(), QCoreApplication::applicationDirPath()},
                       out);
    }
    // Any other command or argument count prints the help and exits with 2; showHelp does not
    // return.
    parser.showHelp(2);
}

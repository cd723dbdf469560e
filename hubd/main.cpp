// quillmere-hubd: the hub for a shop on PostgreSQL, run beside the server. The café's PCs dial
// in on one port; the tills, as operators, on another, both over mutual TLS with pinned
// certificates. Its key, the paired PCs (pcs.json) and the tills allowed in (operators.json) live
// in the state folder.
//
//   quillmere-hubd [--listen ADDR:PORT] [--tills ADDR:PORT] [--state DIR] [--grace-minutes N]
//                  [--port-file FILE]
//   quillmere-hubd add-till FINGERPRINT [NAME] [--state DIR]
//   quillmere-hubd fingerprint [--state DIR]
#include "hub/AgentHub.h"
#include "hub/OperatorServer.h"
#include "hub/PinStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <csignal>
#include <cstdio>

namespace {

// Default ports for the PCs and the tills, used in the --listen and --tills defaults.
constexpr int kAgentPort = 47113;
constexpr int kTillPort = 47114;
// 24 * 60 = 1440 minutes, one day, is the largest --grace-minutes accepted.
constexpr int kMaxGraceMinutes = 24 * 60;

// Prints the reason to stderr and gives the exit status 1, so each caller can write "return
// fail(...)".
int fail(const QString& text) {
    std::fprintf(stderr, "quillmere-hubd: %s\n", qPrintable(text));
    return 1;
}

std::optional<std::pair<QHostAddress, quint16>> addressOf(const QString& text) {
    // Splits at the last colon so IPv6 works: "[::1]:47113" gives "[::1]", whose brackets are
    // stripped to "::1", and port 47113. A colon at index 0 (":47113") or no colon (-1) fails the
    // colon <= 0 test.
    const qsizetype colon = text.lastIndexOf(':');
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    QHostAddress address;
    if (colon <= 0 || !ok || port > 65535 ||
        !address.setAddress(text.left(colon).remove('[').remove(']')))
        return std::nullopt;
    return std::pair{address, quint16(port)};
}

int addTill(const QString& state, const QStringList& arguments) {
    // Colons are removed so the usual "AB:CD:..." form is accepted, and the input is lowercased
    // before comparing because toHex gives lowercase; anything that is not exactly 32 bytes of
    // clean hex is refused.
    const QByteArray fingerprint = QByteArray::fromHex(arguments.value(0).remove(':').toLatin1());
    if (fingerprint.size() != 32 || fingerprint.toHex() != arguments.value(0).remove(':').toLower())
        return fail("add-till needs the till's certificate fingerprint: 64 hex digits.");
    const QString name = arguments.value(1, QStringLiteral("till"));
    hub::PinStore tills(QDir(state).filePath("operators.json"));
    QString error;
    if (!tills.load(&error))
        return fail(error);
    // Finds a name no other till holds: if "till" belongs to another fingerprint, it tries "till
    // 2", then "till 3", and so on. A name already held by this same fingerprint is kept, so
    // adding a till twice only pins it again.
    const QString unique = [&] {
        QString candidate = name;
        for (int n = 2; !tills.fingerprintOf(candidate).isEmpty() &&
                        tills.fingerprintOf(candidate) != fingerprint;
             ++n)
            candidate = QStringLiteral("%1 %2").arg(name).arg(n);
        return candidate;
    }();
    // pin drops any other name this fingerprint had, so adding a known till under a new name
    // renames it.
    if (!tills.pin(fingerprint, unique, &error))
        return fail(error);
    std::printf("Till \"%s\" may now connect.\n", qPrintable(unique));
    return 0;
}

bool writePortFile(const QString& path, quint16 agents, quint16 tills) {
    QSaveFile file(path);
    // QSaveFile means a reader sees either no file or the whole line, such as "47113 47114".
    return file.open(QIODevice::WriteOnly) &&
           file.write(QStringLiteral("%1 %2\n").arg(agents).arg(tills).toLatin1()) > 0 &&
           file.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quillmere-hubd");
    QCommandLineParser parser;
    parser.setApplicationDescription("The hub the café's PCs and the tills connect to.");
    parser.addHelpOption();
    parser.addPositionalArgument("command", "add-till FINGERPRINT [NAME], or fingerprint");
    parser.addOptions({
        {"listen", "Where the PCs connect.", "addr:port",
         QStringLiteral("0.0.0.0:%1").arg(kAgentPort)},
        {"tills", "Where the tills connect.", "addr:port",
         QStringLiteral("0.0.0.0:%1").arg(kTillPort)},
        {"state", "Key, paired PCs and tills.", "dir", "/var/lib/quillmere-hub"},
        {"grace-minutes", "How long an open usage runs on a PC cut off from the hub.", "n", "15"},
        {"port-file", "Write the two ports taken here once listening (for tests).", "file"},
    });
    parser.process(app);
    const QString state = parser.value("state");
    const QStringList positional = parser.positionalArguments();

    QString error;
    // Both subcommands run after the identity is loaded, so a failure here stops them as well as
    // the hub.
    const auto identity = agent::net::Identity::loadOrCreate(state, "quillmere-hubd", &error);
    if (!identity)
        return fail(error);
    if (positional.value(0) == "fingerprint") {
        std::printf("%s\n", identity->fingerprint().toHex().constData());
        return 0;
    }
    if (positional.value(0) == "add-till")
        return addTill(state, positional.mid(1));
    if (!positional.isEmpty())
        return fail("unknown command " + positional.first());

    bool ok = false;
    // Non-numbers and values outside 1..1440 are refused; the default 15 becomes 15 * 60 * 1000 =
    // 900000 ms below.
    const int grace = parser.value("grace-minutes").toInt(&ok);
    if (!ok || grace < 1 || grace > kMaxGraceMinutes)
        return fail(QStringLiteral("--grace-minutes takes 1 to %1.").arg(kMaxGraceMinutes));
    const auto agentsAt = addressOf(parser.value("listen"));
    const auto tillsAt = addressOf(parser.value("tills"));
    if (!agentsAt || !tillsAt)
        return fail("--listen and --tills take ADDRESS:PORT, e.g. 0.0.0.0:47113.");

    hub::HubSettings settings;
    settings.graceMs = qint64(grace) * 60 * 1000;
    // The agent hub is listening before the operator server is created, since that server takes
    // the hub by reference.
    hub::AgentHub hub(*identity, state, settings);
    if (!hub.listen(agentsAt->first, agentsAt->second))
        return fail("PCs cannot connect: " + hub.errorString());
    hub::OperatorServer tills(*identity, hub, QDir(state).filePath("operators.json"));
    if (!tills.listen(tillsAt->first, tillsAt->second))
        return fail("Tills cannot connect: " + tills.errorString());
    // The port file is written only after both listeners are up, so its presence tells a test that
    // both accept connections; the ports come from hub.port() and tills.port(), so they are the
    // ones in use.
    if (parser.isSet("port-file") &&
        !writePortFile(parser.value("port-file"), hub.port(), tills.port()))
        return fail("Cannot write " + parser.value("port-file"));

    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    std::printf("quillmere-hubd: PCs on port %u, tills on port %u, key %s\n", hub.port(),
                tills.port(), identity->fingerprint().toHex().constData());
    // Flushed at once because stdout is fully buffered when it is a pipe, and whoever reads it
    // would otherwise see nothing.
    std::fflush(stdout);
    return app.exec();
}

// quillmere-agentd: the café PC's agent service, run by systemd as root.
#include "agentd/AgentService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Runs as a QCoreApplication event loop: it parses the options, loads the settings and starts the
// service, then runs until the loop quits. Exit code 1 means the settings or the start failed, and
// the reason goes to stderr.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quillmere-agentd");

    QCommandLineParser parser;
    parser.setApplicationDescription("Locks, unlocks and times this café PC as the till says.");
    parser.addHelpOption();
    // Every option but no-lockui takes a value with a default, so parser.value always yields a
    // path. The lock window program defaults to one beside this executable.
    parser.addOptions({
        {"state", "The folder with the PC's key, hub.json and state.json.", "folder",
         "/var/lib/quillmere-agent"},
        {"config", "The settings file.", "file", "/etc/quillmere/agent.conf"},
        {"socket", "The lock window's socket.", "path", "/run/quillmere-agent/lockui.sock"},
        {"lockui", "The lock window program.", "program",
         QDir(QCoreApplication::applicationDirPath()).filePath("quillmere-lockui")},
        {"no-lockui", "Do not start the lock window."},
    });
    parser.process(app);

    QString error;
    const std::optional<AgentConfig> config = AgentConfig::load(parser.value("config"), &error);
    if (!config) {
        QTextStream(stderr) << "quillmere-agentd: " << error << Qt::endl;
        return 1;
    }
    // Setting no-lockui passes an empty lock window path.
    AgentService service({parser.value("state"), *config, parser.value("socket"),
                          parser.isSet("no-lockui") ? QString() : parser.value("lockui")});
    if (!service.start(&error)) {
        QTextStream(stderr) << "quillmere-agentd: " << error << Qt::endl;
        return 1;
    }
    return app.exec();
}

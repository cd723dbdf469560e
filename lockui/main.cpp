// quillmere-lockui: the lock window in the customer's session. It only shows what the agent
// service says; it decides nothing.
#include "lockui/LockClient.h"
#include "lockui/LockDisplay.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("quillmere-lockui");
    // Without this, closing the last visible window would end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.setApplicationDescription("The lock window of a café PC run by quillmere-agentd.");
    options.addHelpOption();
    options.addOption(
        {"socket", "The agent service's lock socket.", "path", "/run/quillmere-agent/lockui.sock"});
    options.addOption({"cafe", "The café's name, shown on the lock.", "name"});
    options.process(app);

    LockDisplay display(options.value("cafe"));
    LockClient client(options.value("socket"), LockClient::trustedUidFromEnvironment());
    QObject::connect(&client, &LockClient::screenChanged, &display, &LockDisplay::show);
    // Help and dismissal clicks become messages to the agent service. The lambdas hold client by
    // reference, which stays valid because client lives until main returns.
    QObject::connect(&display, &LockDisplay::helpRequested, &client,
                     [&client] { client.send(lockline::Help{}); });
    QObject::connect(&display, &LockDisplay::dismissed, &client,
                     [&client](qint64 id) { client.send(lockline::Dismiss{id}); });
    // Started only after the connections are made, so the display receives every screen the client
    // reports.
    client.start();
    return app.exec();
}

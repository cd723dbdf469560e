/*
 * Runs the agent around an AgentMachine. The ticker, link frames and link changes each feed it,
 * and react() applies the Reaction it returns: it saves a new epoch, sends messages, queues
 * customer messages and runs system commands, then publishes the lock screen through the
 * LockServer. start() makes the machine, so it must run before the ticker or any handler fires.
 * Without a saved hub pin and identity no dialer is made and the PC stays locked.
 */
#include "agentd/AgentService.h"
#include "agent/net/HubDialer.h"
#include "agent/net/Identity.h"

#include <QDebug>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

using namespace agent;

namespace {

QList<uid_t> lockWindowUids(const QString& sessionUser) {
    // These uids are handed to the lock server; a session user that does not resolve adds nothing.
    QList<uid_t> uids{0, ::geteuid()};
    if (const passwd* entry = ::getpwnam(sessionUser.toLocal8Bit().constData()))
        uids.append(entry->pw_uid);
    return uids;
}

} // namespace

AgentService::AgentService(AgentOptions how, QObject* parent)
    : QObject(parent), options(std::move(how)),
      lockServer(options.socketPath, lockWindowUids(options.config.sessionUser)) {
    ticker.setInterval(kTickMs);
    connect(&ticker, &QTimer::timeout, this, [this] { react(machine->tick()); });
    connect(&lockServer, &LockServer::helpRequested, this, &AgentService::requestHelp);
    connect(&lockServer, &LockServer::dismissed, this, &AgentService::dismiss);
}

AgentService::~AgentService() = default;

QString AgentService::notPairedNotice() {
    return QStringLiteral("This PC is not paired with the desk yet.");
}

QString AgentService::noLinkNotice() {
    return QStringLiteral("This PC has no connection to the desk. Please see the cashier.");
}

bool AgentService::start(QString* error) {
    savedEpoch = loadEpoch(options.stateFolder);
    // A random base-36 prefix keeps this run's message ids apart from those of any earlier run.
    idPrefix = QString::number(QRandomGenerator::system()->generate64(), 36) + '-';
    machine = std::make_unique<AgentMachine>(
        clock, AgentSettings{QSysInfo::machineHostName(), idPrefix, savedEpoch});

    // If listening fails, start() returns before any keeper or dialer is made.
    if (!lockServer.listen(error))
        return false;
    if (!options.lockUiProgram.isEmpty()) {
        QStringList arguments{"--socket", options.socketPath};
        if (!options.config.cafeName.isEmpty())
            arguments << "--cafe" << options.config.cafeName;
        keeper = std::make_unique<LockUiKeeper>(
            LockUiLaunch{options.lockUiProgram, arguments, options.config.sessionUser,
                         options.config.display, options.config.xauthority});
        connect(&lockServer, &LockServer::peerConnected, keeper.get(),
                &LockUiKeeper::peerConnected);
        connect(&lockServer, &LockServer::peerGone, keeper.get(), &LockUiKeeper::peerGone);
        connect(&lockServer, &LockServer::heardFrom, keeper.get(), &LockUiKeeper::heardFrom);
        connect(keeper.get(), &LockUiKeeper::lockWindowConnected, this,
                [](qint64 pid) { qInfo() << "lock window connected, pid" << pid; });
        connect(keeper.get(), &LockUiKeeper::endSessionRequested, this, [this] {
            runCommand(commandFor(options.config.endSession, options.config.sessionUser),
                       "end the session");
        });
        keeper->start();
    }

    QString pinError;
    const std::optional<HubPin> pin = loadHubPin(options.stateFolder, &pinError);
    std::optional<net::Identity> loaded;
    if (pin)
        loaded = net::Identity::load(options.stateFolder, &pinError);
    // A missing pin or an unreadable identity is not fatal: no dialer is made, so a locked screen
    // shows notPairedNotice.
    if (!pin || !loaded) {
        qWarning().noquote() << pinError << "The PC stays locked.";
    } else {
        identity = std::make_unique<net::Identity>(*loaded);
        dialer = std::make_unique<net::HubDialer>(*identity, pin->url, pin->fingerprint);
        connect(dialer.get(), &net::HubDialer::linkUp, this, &AgentService::linkUp);
        connect(dialer.get(), &net::HubDialer::linkDown, this, &AgentService::linkDown);
        dialer->start();
    }
    ticker.start();
    publish();
    return true;
}

void AgentService::linkUp(net::Link* up) {
    link = up;
    connect(up, &net::Link::frameReceived, this,
            [this](const QByteArray& frame) { react(machine->receive(frame)); });
    // The machine learns of the link before any held help call is sent on it.
    react(machine->linkUp());
    sendWaitingHelp();
}

void AgentService::linkDown() {
    if (!link)
        return; // a dial that failed: nothing was up
    link = nullptr;
    react(machine->linkDown());
}

void AgentService::react(const Reaction& reaction) {
    // Kept before anything is answered, so a restart never accepts an epoch twice.
    if (machine->epoch() > savedEpoch) {
        QString error;
        // If saving fails, savedEpoch stays behind, so the next reaction tries again.
        if (saveEpoch(options.stateFolder, machine->epoch(), &error))
            savedEpoch = machine->epoch();
        else
            qCritical().noquote() << error;
    }
    // Without a link the outgoing messages are dropped, not queued.
    if (link)
        for (const protocol::Message& message : reaction.outgoing)
            link->send(protocol::write(message));
    for (const QString& text : reaction.messagesForCustomer) {
        // Ids only grow, so a dismissed id never comes back; past kMaxMessages the oldest message
        // is dropped.
        messages.append({++lastMessageId, text});
        if (messages.size() > lockline::kMaxMessages)
            messages.removeFirst();
    }
    for (const SystemAction action : reaction.actions)
        run(action);
    // The link is closed only after this reaction's messages have been sent on it.
    if (reaction.dropLink && link)
        link->close();
    publish();
}

Screen AgentService::screen() const {
    Screen shown = machine->screen();
    // A locked screen with no notice of its own and no link tells the customer why; a dialer
    // exists only once the PC is paired.
    if (shown.locked && shown.notice.isEmpty() && !link)
        shown.notice = dialer ? noLinkNotice() : notPairedNotice();
    return shown;
}

void AgentService::publish() {
    const lockline::LockScreen next{screen(), messages};
    // The screen is republished only on a change, so a tick that alters nothing sends nothing to
    // the lock window.
    if (!(next == lockServer.published()))
        lockServer.publish(next);
}

void AgentService::run(SystemAction action) {
    const QString& user = options.config.sessionUser;
    switch (action) {
    case SystemAction::Logoff:
        return runCommand(commandFor(options.config.logoff, user), "log off");
    case SystemAction::Shutdown:
        return runCommand(commandFor(options.config.shutdown, user), "shut down");
    case SystemAction::Reboot:
        return runCommand(commandFor(options.config.reboot, user), "restart");
    }
}

void AgentService::runCommand(const QStringList& command, const QString& what) {
    // Each command runs on its own and is not waited for; the process deletes itself once done.
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, process, [process, what](int code, QProcess::ExitStatus) {
        if (code != 0)
            qWarning().noquote() << "could not" << what << ": exit code" << code;
        process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, process, [process, what](QProcess::ProcessError) {
        qWarning().noquote() << "could not" << what << ":" << process->errorString();
        // A process that never started emits no finished, so it is deleted here; otherwise the
        // finished handler deletes it.
        if (process->state() == QProcess::NotRunning)
            process->deleteLater();
    });
    // The arguments go straight to the program, with no shell in between.
    process->start(command.first(), command.mid(1));
}

// The customer may press the button as often as they like; the desk hears it once in a while.
void AgentService::requestHelp(const QString& text) {
    if (sinceHelp.isValid() && sinceHelp.elapsed() < kHelpEveryMs)
        return;
    sinceHelp.start();
    // A newer text replaces one still waiting, so at most one call is held.
    waitingHelp = text;
    sendWaitingHelp();
}

// Without a link the call waits for the next one.
void AgentService::sendWaitingHelp() {
    if (!link || !link->isOpen() || !waitingHelp)
        return;
    // Ids run help1, help2 and so on after the run's prefix, counting only the calls actually
    // sent.
    link->send(protocol::write(protocol::Message{idPrefix + "help" + QString::number(++helpSent),
                                                 protocol::HelpRequest{*waitingHelp}}));
    waitingHelp.reset();
}

void AgentService::dismiss(qint64 messageId) {
    // An unknown id removes nothing, and publish() then sends nothing.
    messages.removeIf([&](const lockline::CustomerMessage& m) { return m.id == messageId; });
    publish();
}

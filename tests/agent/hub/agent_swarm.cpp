// agent-swarm: many protocol-only agents against one hub in a process of its own, for the
// figures the café cares about at load: start_usage to IN_USE at the hub (p50/p95/max), the hub's
// CPU while idle and while busy, what one idle agent costs, and how fast all agents are back
// after the hub is killed and restarted.
//
// Run (after building the target agent-swarm):
//   build/bin/agent-swarm                       250 agents, 60 s idle and 60 s busy windows
//   build/bin/agent-swarm --agents 20 --idle-seconds 5 --busy-seconds 5 --check
// Identities are made once with openssl into --keys (default ~/.cache/quillmere-agent-swarm) and
// reused. The hub runs as `agent-swarm hub ...`, the one agent measured on its own as
// `agent-swarm agent ...`; both are started by the benchmark. The busy window repeats rounds of
// "start a usage on every PC at once, wait 1 s, end them all, wait 1 s". With --check the exit
// code is 1 unless every agent came online, every round completed and all were back after the
// restart.
#include "ProcStat.h"
#include "ProtocolAgent.h"
#include "SwarmHub.h"
#include "hub/PinStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

using agent::net::Identity;

namespace {

// Prints one line and flushes at once; in hub mode the benchmark reads these lines through a pipe.
void say(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// loadOrCreate makes the identity on first use and reuses it after; a failure is logged with its
// reason and handed back as an empty optional.
std::optional<Identity> identityIn(const QString& folder, const QString& name) {
    QString error;
    auto identity = Identity::loadOrCreate(folder, name, &error);
    if (!identity)
        qCritical().noquote() << "No identity in" << folder << ":" << error;
    return identity;
}

// Blocks the caller while the nested event loop keeps timers, sockets and the in-process agents
// running.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One line from the hub process, the event loop running meanwhile so the agents keep answering.
QByteArray ask(QProcess& hub, const QByteArray& command, int timeoutMs = 40000) {
    // An empty command only waits, as at hub start, where the first line "port N" comes unasked.
    if (!command.isEmpty())
        hub.write(command + '\n');
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Quits only once a whole line is buffered, since a reply may arrive in pieces.
    QObject::connect(&hub, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (hub.canReadLine())
            loop.quit();
    });
    // If the hub process exits, the wait ends at once instead of running out the timeout.
    QObject::connect(&hub, &QProcess::finished, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    // A line already buffered is returned without entering the loop.
    if (!hub.canReadLine())
        loop.exec();
    // On timeout or exit without a line the result is empty, which online() reads as 0 and the
    // busy loop counts as missed.
    return hub.canReadLine() ? hub.readLine().trimmed() : QByteArray();
}

// Nearest-rank percentile on a copy: for 20 samples q 0.95 gives ceil(19) - 1 = index 18, the 19th
// smallest; q 0.5 gives index 9; q 1.0 the maximum. An empty list gives -1.
qint64 percentile(QList<qint64> sorted, double q) {
    if (sorted.isEmpty())
        return -1;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::max<qsizetype>(0, qsizetype(std::ceil(q * double(sorted.size()))) - 1)];
}

// A child process of this same binary in "hub" mode, with the port it listens on.
struct HubProcess {
    QString keys, state;
    quint16 port = 0;
    std::unique_ptr<QProcess> process;

    // Each call replaces the QProcess, so the same object serves the restart after the kill.
    bool start() {
        process = std::make_unique<QProcess>();
        // Only stdout is read here; the hub's stderr goes straight to this process's stderr.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {"hub", "--keys", keys, "--state", state, "--port", QString::number(port)});
        // The first start passes port 0 and stores the port the hub reports; a later start passes
        // that stored port, so the agents' URL stays valid across the restart.
        const QByteArray line = ask(*process, {});
        if (!line.startsWith("port "))
            return false;
        port = quint16(line.mid(5).toUInt());
        return true;
    }
    // Takes N from a reply "online N"; an empty reply reads as 0.
    int online() { return ask(*process, "online").mid(7).toInt(); }
    // Polls until `count` PCs are online; the time it took, or -1.
    qint64 waitOnline(int count, int limitMs) {
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 ms; the time returned counts from this call, not from when the PCs began
        // to dial.
        while (waited.elapsed() < limitMs) {
            if (online() >= count)
                return waited.elapsed();
            waitMs(100);
        }
        return -1;
    }
};

// Child mode "hub": an AgentHub on localhost under SwarmHub's stdin/stdout control. The "port N"
// line is printed only after listen succeeded, and HubProcess::start treats any other first line
// as failure.
int runHub(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions({{"keys", "hub identity folder", "dir"},
                       {"state", "state folder", "dir"},
                       {"port", "port", "n", "0"}});
    parser.process(arguments);
    const auto identity = identityIn(parser.value("keys"), "agent-swarm hub");
    if (!identity)
        return 1;
    hub::AgentHub hub(*identity, parser.value("state"));
    if (!hub.listen(QHostAddress::LocalHost, quint16(parser.value("port").toUInt()))) {
        qCritical().noquote() << hub.errorString();
        return 1;
    }
    SwarmHub driver(hub);
    say(QStringLiteral("port %1").arg(hub.port()));
    return QCoreApplication::exec();
}

// Child mode "agent": one ProtocolAgent alone in a process, so its CPU and memory can be sampled
// apart from the swarm; --pin is the hub fingerprint in hex.
int runSoloAgent(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions(
        {{"keys", "identity folder", "dir"}, {"hub", "url", "url"}, {"pin", "hub hex", "hex"}});
    parser.process(arguments);
    const auto identity = identityIn(parser.value("keys"), "solo");
    if (!identity)
        return 1;
    ProtocolAgent agent(*identity, QUrl(parser.value("hub")),
                        QByteArray::fromHex(parser.value("pin").toLatin1()), "solo");
    agent.start();
    return QCoreApplication::exec();
}

// Makes or reuses identities, pins them into a temporary state folder, starts the hub process, the
// in-process swarm and the solo agent, then measures the idle, busy and restart phases and prints
// the figures.
int runBenchmark(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions({{"agents", "protocol-only agents in this process", "n", "250"},
                       {"keys", "identity folder, made once and reused", "dir",
                        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                            "/quillmere-agent-swarm"},
                       {"idle-seconds", "idle window", "s", "60"},
                       {"busy-seconds", "busy window", "s", "60"},
                       {"check", "exit 1 unless every agent and every round completed"}});
    parser.addHelpOption();
    parser.process(arguments);
    const int count = parser.value("agents").toInt();
    const QDir keys(parser.value("keys"));
    const int idleMs = parser.value("idle-seconds").toInt() * 1000;
    const int busyMs = parser.value("busy-seconds").toInt() * 1000;
    bool complete = true;

    QElapsedTimer made;
    made.start();
    const auto hubKey = identityIn(keys.filePath("hub"), "agent-swarm hub");
    const auto soloKey = identityIn(keys.filePath("solo"), "solo");
    QList<Identity> agentKeys;
    // Keys for pc1..pcN live in folders under --keys; the loop does nothing once the hub or solo
    // key failed.
    for (int i = 1; i <= count && hubKey && soloKey; ++i)
        if (const auto key = identityIn(keys.filePath(QStringLiteral("pc%1").arg(i)),
                                        QStringLiteral("pc%1").arg(i)))
            agentKeys.append(*key);
    // Any failed identity leaves agentKeys short of count, so the run ends with 1.
    if (!hubKey || !soloKey || agentKeys.size() != count)
        return 1;
    say(QStringLiteral("identities ready in %1 s").arg(made.elapsed() / 1000.0, 0, 'f', 1));

    QTemporaryDir state;
    // The hub reads pcs.json from its state folder: agent i is pinned as computer "i", counting
    // from 1, and the solo agent as "solo". The temporary folder is deleted when runBenchmark
    // returns.
    hub::PinStore pins(state.filePath("pcs.json"));
    for (int i = 0; i < count; ++i)
        if (!pins.pin(agentKeys[i].fingerprint(), QString::number(i + 1)))
            return 1;
    if (!pins.pin(soloKey->fingerprint(), "solo"))
        return 1;

    // The hub's identity folder is the same one whose fingerprint every agent pins below.
    HubProcess hubProcess;
    hubProcess.keys = keys.filePath("hub");
    hubProcess.state = state.path();
    if (!hubProcess.start()) {
        qCritical("The hub did not start.");
        return 1;
    }
    const QUrl url(QStringLiteral("wss://127.0.0.1:%1").arg(hubProcess.port));

    QElapsedTimer connecting;
    connecting.start();
    std::vector<std::unique_ptr<ProtocolAgent>> swarm;
    for (int i = 0; i < count; ++i) {
        // Every agent pins the hub's fingerprint and gets pcId pc1, pc2, ...; all begin dialling
        // at once.
        swarm.push_back(std::make_unique<ProtocolAgent>(agentKeys[i], url, hubKey->fingerprint(),
                                                        QStringLiteral("pc%1").arg(i + 1)));
        swarm.back()->start();
    }
    QProcess solo;
    solo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The solo agent is this binary in "agent" mode, given the hub fingerprint as hex.
    solo.start(QCoreApplication::applicationFilePath(),
               {"agent", "--keys", keys.filePath("solo"), "--hub", url.toString(), "--pin",
                QString::fromLatin1(hubKey->fingerprint().toHex())});
    // count + 1 PCs, the swarm plus the solo agent, with up to 120 s allowed.
    const qint64 allOnline = hubProcess.waitOnline(count + 1, 120000);
    complete &= allOnline >= 0;
    // The time printed counts from before the first agent was created.
    say(QStringLiteral("agents: %1 in this process + 1 on its own; all online after %2 ms")
            .arg(count)
            .arg(connecting.elapsed()));

    // Idle: nothing but keepalive.
    const qint64 hubPid = hubProcess.process->processId();
    // A settle pause so connection work has ended before the idle window is sampled.
    waitMs(2000);
    ProcSample hubBefore = sampleProcess(hubPid);
    const ProcSample soloBefore = sampleProcess(solo.processId());
    QElapsedTimer window;
    window.start();
    waitMs(idleMs);
    const ProcSample hubIdle = sampleProcess(hubPid);
    const ProcSample soloAfter = sampleProcess(solo.processId());
    // Both figures use the same window length, read after both end samples were taken.
    const double hubIdleCpu = cpuPercent(hubBefore, hubIdle, window.elapsed());
    const double soloCpu = cpuPercent(soloBefore, soloAfter, window.elapsed());

    // Busy: every PC started and ended again and again.
    QList<qint64> startLatencies, endLatencies;
    // missed counts malformed replies and every -1 latency.
    int rounds = 0, missed = 0;
    hubBefore = sampleProcess(hubPid);
    window.restart();
    // The time check runs only between rounds, so the busy window ends with the round in progress
    // and may run past busyMs.
    while (window.elapsed() < busyMs) {
        // Each round is start, 1 s pause, end, 1 s pause.
        for (const char* command : {"start", "end"}) {
            const QList<QByteArray> reply = ask(*hubProcess.process, command).split(' ');
            // A full reply is the word plus one value per PC: with 250 agents, 1 + 250 + 1 = 252
            // parts. An empty reply after a timeout splits into one empty part and also counts
            // here.
            if (reply.size() != count + 2) {
                ++missed;
                complete = false;
            }
            for (qsizetype i = 1; i < reply.size(); ++i) {
                const qint64 ms = reply[i].toLongLong();
                // A -1 adds to missed and is stored with the other latencies as well.
                missed += ms < 0;
                (qstrcmp(command, "start") == 0 ? startLatencies : endLatencies).append(ms);
            }
            waitMs(1000);
        }
        ++rounds;
    }
    // The busy CPU figure and the hub RSS printed later both come from this sample.
    const ProcSample hubBusy = sampleProcess(hubPid);
    const double hubBusyCpu = cpuPercent(hubBefore, hubBusy, window.elapsed());
    complete &= missed == 0;

    // The hub is killed and started again on its port: how long until every agent is back.
    ::kill(pid_t(hubPid), SIGKILL);
    // Reaps the hub just killed with SIGKILL, which gave it no orderly shutdown of its own.
    hubProcess.process->waitForFinished(5000);
    QElapsedTimer restart;
    restart.start();
    // Same keys, state folder and stored port as before, so the pins and the agents' URL still
    // match.
    const bool restarted = hubProcess.start();
    const qint64 back = restarted ? hubProcess.waitOnline(count + 1, 60000) : -1;
    // The time reported runs from just before the new hub was launched, so it includes the hub's
    // own start-up.
    const qint64 reconnectMs = back >= 0 ? restart.elapsed() : -1;
    complete &= reconnectMs >= 0;

    // The count is count + 1 because the solo agent is pinned and takes part in every round as
    // well.
    say(QStringLiteral("start_usage -> IN_USE at the hub (%1 rounds of %2 at once, %3 ms samples): "
                       "p50 %4 ms, p95 %5 ms, max %6 ms")
            .arg(rounds)
            .arg(count + 1)
            .arg(startLatencies.size())
            .arg(percentile(startLatencies, 0.5))
            .arg(percentile(startLatencies, 0.95))
            .arg(percentile(startLatencies, 1.0)));
    say(QStringLiteral("end_usage -> LOCKED_IDLE at the hub: p50 %1 ms, p95 %2 ms, max %3 ms")
            .arg(percentile(endLatencies, 0.5))
            .arg(percentile(endLatencies, 0.95))
            .arg(percentile(endLatencies, 1.0)));
    // RSS goes from kB to MB by dividing by 1024.
    say(QStringLiteral("hub CPU: idle %1 % over %2 s, busy %3 % over %4 s; hub RSS %5 MB")
            .arg(hubIdleCpu, 0, 'f', 2)
            .arg(idleMs / 1000)
            .arg(hubBusyCpu, 0, 'f', 2)
            .arg(busyMs / 1000)
            .arg(hubBusy.rssKb / 1024.0, 0, 'f', 1));
    say(QStringLiteral("one idle protocol-only agent process: CPU %1 %, RSS %2 MB")
            .arg(soloCpu, 0, 'f', 3)
            .arg(soloAfter.rssKb / 1024.0, 0, 'f', 1));
    say(QStringLiteral("hub killed and restarted: all %1 agents back after %2 ms")
            .arg(count + 1)
            .arg(reconnectMs));
    say(QStringLiteral("missed: %1").arg(missed));

    // The in-process agents are destroyed first, then the solo and hub processes are killed and
    // reaped.
    swarm.clear();
    solo.kill();
    solo.waitForFinished(5000);
    hubProcess.process->kill();
    hubProcess.process->waitForFinished(5000);
    // Without --check the exit code is 0 even when something was missed.
    return parser.isSet("check") && !complete ? 1 : 0;
}

} // namespace

// The same binary serves three roles, chosen by its first argument.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const QString mode = arguments.value(1);
    if (mode == "hub" || mode == "agent") {
        // The mode word is removed so the parser sees only the program path and options.
        arguments.removeAt(1);
        return mode == "hub" ? runHub(arguments) : runSoloAgent(arguments);
    }
    return runBenchmark(arguments);
}

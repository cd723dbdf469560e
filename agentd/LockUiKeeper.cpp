/*
 * Supervises one lock window process. launch() starts it with a minimal environment, and when
 * running as root it drops to the session user's uid, gid and groups. An exit, a failure to start,
 * a lost connection or a silent window all lead to restart(), which kills and discards the process
 * and schedules a new launch. restart() counts restarts in a sliding 30 s window; on the third it
 * asks for the session to end and waits longer before relaunching. The 250 ms watchdog and the
 * peer* methods, fed by the lock channel, match a connection to this process by pid.
 */
#include "agentd/LockUiKeeper.h"

#include <QDebug>
#include <QProcessEnvironment>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;
    std::vector<gid_t> groups;
};

// Looks up the user and their group list. When 64 entries are too few, getgrouplist returns -1 and
// sets count to the size needed, so the second call gets a buffer of exactly that size; the final
// resize trims to the real count.
std::optional<Account> account(const QString& user) {
    const QByteArray name = user.toLocal8Bit();
    const passwd* entry = ::getpwnam(name.constData());
    if (!entry)
        return std::nullopt;
    Account found{entry->pw_uid, entry->pw_gid, QString::fromLocal8Bit(entry->pw_dir), {}};
    int count = 64;
    found.groups.resize(count);
    if (::getgrouplist(name.constData(), found.gid, found.groups.data(), &count) < 0) {
        found.groups.resize(count);
        if (::getgrouplist(name.constData(), found.gid, found.groups.data(), &count) < 0)
            return std::nullopt;
    }
    found.groups.resize(count);
    return found;
}

} // namespace

LockUiKeeper::LockUiKeeper(LockUiLaunch launch, QObject* parent)
    : QObject(parent), how(std::move(launch)) {
    clock.start();
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &LockUiKeeper::launch);
    watchdog.setInterval(250);
    connect(&watchdog, &QTimer::timeout, this, &LockUiKeeper::watch);
}

LockUiKeeper::~LockUiKeeper() {
    if (process) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

void LockUiKeeper::start() {
    watchdog.start();
    launch();
}

qint64 LockUiKeeper::pid() const {
    return process ? process->processId() : 0;
}

void LockUiKeeper::launch() {
    if (process)
        return;
    const std::optional<Account> user = account(how.user);
    if (!user) {
        qWarning().noquote() << "lock window: no such user" << how.user;
        // An unknown user is retried every second instead of giving up.
        restartTimer.start(1000);
        return;
    }
    process = new QProcess(this);
    // The environment starts empty, so none of the service's own variables reach the window.
    QProcessEnvironment environment;
    environment.insert("DISPLAY", how.display);
    if (!how.xauthority.isEmpty())
        environment.insert("XAUTHORITY", how.xauthority);
    environment.insert("HOME", user->home);
    environment.insert("USER", how.user);
    environment.insert("LOGNAME", how.user);
    environment.insert("PATH", "/usr/local/bin:/usr/bin:/bin");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setWorkingDirectory("/");
    // Drops to the session user only when running as root and the target user is not root.
    if (::geteuid() == 0 && user->uid != 0) {
        // Worked out before the fork: the child may only make plain system calls.
        process->setChildProcessModifier([groups = user->groups, uid = user->uid, gid = user->gid] {
            // setgroups and setgid come before setuid, because after setuid the process can no
            // longer change its groups or gid. If setuid(0) then succeeds, root could be regained,
            // so that also ends the child with 126.
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
                ::setuid(uid) != 0 || ::setuid(0) == 0)
                ::_exit(126);
        });
    }
    // Any exit, and a failure to start, go through restart(); other process errors do not.
    connect(process, &QProcess::finished, this, &LockUiKeeper::restart);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            restart();
    });
    // Connection state and start time are reset, so the watchdog measures kConnectWithinMs from
    // this launch.
    connected = false;
    startedAt = clock.elapsed();
    process->start(how.program, how.arguments);
}

void LockUiKeeper::restart() {
    if (!process)
        return;
    // Disconnecting before kill keeps the finished signal from calling restart() again for the
    // same process.
    process->disconnect(this);
    process->kill();
    process->deleteLater();
    process = nullptr;
    connected = false;

    const qint64 now = clock.elapsed();
    restarts.append(now);
    // Drops times older than kRestartWindowMs. With restarts at 0 s, 10 s and 35 s, the 0 s entry
    // is gone by 35 s and only two remain. With restarts at 0, 10 and 25 s, three remain and the
    // session ends.
    while (!restarts.isEmpty() && now - restarts.first() > kRestartWindowMs)
        restarts.removeFirst();
    if (restarts.size() >= kRestartsAllowed) {
        qWarning() << "lock window: restarted" << restarts.size() << "times in 30 s; ending the "
                   << "session";
        // Clearing the list gives the next session a fresh count; the relaunch waits
        // kAfterSessionEndMs.
        restarts.clear();
        emit endSessionRequested();
        restartTimer.start(kAfterSessionEndMs);
        return;
    }
    restartTimer.start(kRestartDelayMs);
}

void LockUiKeeper::watch() {
    // Only a running process is judged; one that is still starting or already gone is left to the
    // finished and error signals.
    if (!process || process->state() != QProcess::Running)
        return;
    const qint64 now = clock.elapsed();
    // Before connecting, the window has kConnectWithinMs from launch; once connected, it must
    // speak at least every kSilentForMs.
    if ((!connected && now - startedAt > kConnectWithinMs) ||
        (connected && now - lastHeard > kSilentForMs)) {
        qWarning() << "lock window: not answering; restarting it";
        restart();
    }
}

void LockUiKeeper::peerConnected(qint64 peerPid) {
    // Connections from other processes, such as the admin's status command, are ignored here.
    if (!process || peerPid != process->processId())
        return;
    connected = true;
    lastHeard = clock.elapsed();
    emit lockWindowConnected(peerPid);
}

void LockUiKeeper::peerGone(qint64 peerPid) {
    // Only a disconnect after this process had connected triggers a restart; before that, the
    // watchdog's connect deadline still applies.
    if (connected && process && peerPid == process->processId())
        restart();
}

void LockUiKeeper::heardFrom(qint64 peerPid) {
    if (process && peerPid == process->processId())
        lastHeard = clock.elapsed();
}

/*
 * Runs a private Xvfb server for tests and runs X clients against it. The constructor tries
 * displays 75 to 84 in turn and skips any whose lock file or socket already exists. It takes the
 * first one whose socket appears while Xvfb is still running, and name stays empty if none does.
 * run() starts a client with DISPLAY set to name, windowsTopFirst() parses xwininfo output through
 * run(), and the destructor stops the server.
 */
#include "XDisplay.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

XDisplay::XDisplay() {
    for (int number = 75; number <= 84; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("Xvfb", {QStringLiteral(":%1").arg(number), "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp"});
        // If Xvfb cannot start at all, the constructor gives up at once and leaves name empty, so
        // isRunning() is false.
        if (!server.waitForStarted(5000))
            return;
        // Waits up to 100 × 50 ms = 5 s for the socket file, and stops early if Xvfb exits.
        for (int wait = 0; wait < 100 && server.state() == QProcess::Running; ++wait) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                name = QStringLiteral(":%1").arg(number);
                return;
            }
            QThread::msleep(50);
        }
        // This number failed, so the server is killed and reaped before the next number is tried,
        // and two servers never run together.
        server.kill();
        server.waitForFinished(2000);
    }
}

XDisplay::~XDisplay() {
    // Asks Xvfb to terminate first and kills it only if it has not exited after 3 s.
    server.terminate();
    if (!server.waitForFinished(3000)) {
        server.kill();
        server.waitForFinished(2000);
    }
}

std::optional<QByteArray> XDisplay::run(const QString& program,
                                        const QStringList& arguments) const {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", name);
    client.setProcessEnvironment(environment);
    client.start(program, arguments);
    // A timeout, a crash and a non-zero exit all count as failure, and the client is killed so no
    // process outlives the call.
    if (!client.waitForFinished(10000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        client.kill();
        client.waitForFinished(1000);
        return std::nullopt;
    }
    return client.readAllStandardOutput();
}

QStringList XDisplay::windowsTopFirst() const {
    // Only the root's own children, the lines indented by five spaces, with their names.
    static const QRegularExpression child(R"re(^     0x[0-9a-f]+ "([^"]*)")re");
    QStringList names;
    // A failed xwininfo gives empty output and so an empty list.
    const QList<QByteArray> lines =
        run("xwininfo", {"-root", "-children"}).value_or(QByteArray()).split('\n');
    for (const QByteArray& line : lines)
        if (const auto match = child.match(QString::fromUtf8(line)); match.hasMatch())
            names.append(match.captured(1));
    return names;
}

// An empty list gives true.
bool haveTools(const QStringList& programs) {
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
}

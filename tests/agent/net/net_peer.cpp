// A link end in a process of its own, so tests can freeze it (SIGSTOP) or kill it (SIGKILL).
//   net_peer dial FOLDER URL PIN_HEX PING_MS SILENCE_MS      prints "up" for every link
//   net_peer listen FOLDER ADMIT_HEX PING_MS SILENCE_MS PORT  prints "port N" once listening
//   net_peer identity FOLDER                                  prints the fingerprint, made if
//   missing
#include "agent/net/HubDialer.h"
#include "agent/net/HubListener.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

using namespace agent::net;

namespace {

void say(const QString& line) {
    QTextStream(stdout) << line << Qt::endl;
}

int fail(const QString& message) {
    QTextStream(stderr) << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "identity") {
        QString error;
        const auto identity = Identity::loadOrCreate(args[2], "pc", &error);
        if (!identity)
            return fail(error);
        say(QString::fromLatin1(identity->fingerprint().toHex()));
        return 0;
    }
    if (args.size() != 7 || (args[1] != "dial" && args[1] != "listen"))
        return fail("usage: net_peer dial|listen FOLDER ...");
    QString error;
    const auto identity = Identity::load(args[2], &error);
    if (!identity)
        return fail(error);

    if (args[1] == "dial") {
        Link::setTimings(args[5].toInt(), args[6].toInt());
        auto* dialer =
            new HubDialer(*identity, QUrl(args[3]), QByteArray::fromHex(args[4].toLatin1()), &app);
        QObject::connect(dialer, &HubDialer::linkUp, [] { say("up"); });
        dialer->start();
    } else {
        Link::setTimings(args[4].toInt(), args[5].toInt());
        auto* listener = new HubListener(*identity, &app);
        const QByteArray admitted = QByteArray::fromHex(args[3].toLatin1());
        listener->setAdmission([admitted](const QByteArray& print) { return print == admitted; });
        if (!listener->listen(QHostAddress::LocalHost, quint16(args[6].toUInt())))
            return fail(listener->errorString());
        say(QStringLiteral("port %1").arg(listener->port()));
    }
    return app.exec();
}

// A bare client of the lock channel for tests: prints every line the service sends, then
// "closed" when the service drops it.
#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QLocalSocket socket;
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&socket] {
        while (socket.canReadLine())
            QTextStream(stdout) << socket.readLine() << Qt::flush;
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, [] {
        QTextStream(stdout) << "closed" << Qt::endl;
        QCoreApplication::exit(0);
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &app, [&socket] {
        if (socket.state() == QLocalSocket::UnconnectedState) {
            QTextStream(stdout) << "closed" << Qt::endl;
            QCoreApplication::exit(0);
        }
    });
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    return app.exec();
}

#include "store/ChangeListener.h"

#include "store/ListenConnection.h"

ChangeListener::ChangeListener(ServerAddress address, QObject* parent)
    : QObject(parent), address_(std::move(address)) {
    thread_.setObjectName(QStringLiteral("Quillmere listener"));
}

ChangeListener::~ChangeListener() {
    stop();
}

void ChangeListener::start() {
    if (thread_.isRunning())
        return;
    auto* connection = new ListenConnection(address_);
    connection->moveToThread(&thread_);
    connect(&thread_, &QThread::started, connection, &ListenConnection::begin);
    // Deleted on its own thread as the thread ends, closing the connection there.
    connect(&thread_, &QThread::finished, connection, &QObject::deleteLater);
    connect(connection, &ListenConnection::changed, this, &ChangeListener::changed);
    connect(connection, &ListenConnection::online, this, &ChangeListener::online);
    connect(connection, &ListenConnection::failed, this, &ChangeListener::failed);
    thread_.start();
}

// Nothing on the thread waits for the server, so the thread ends as soon as it is asked to.
void ChangeListener::stop() {
    if (!thread_.isRunning())
        return;
    thread_.quit();
    thread_.wait();
}

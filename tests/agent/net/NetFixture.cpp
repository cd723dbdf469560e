#include "NetFixture.h"

#include <QTest>

namespace nettest {

agent::net::Identity makeIdentity(const QTemporaryDir& root, const QString& name) {
    QString error;
    const auto identity = agent::net::Identity::loadOrCreate(root.filePath(name), name, &error);
    if (!identity)
        qFatal("Cannot make the identity %s: %s", qPrintable(name), qPrintable(error));
    return *identity;
}

QUrl urlOf(const agent::net::HubListener& listener) {
    return QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(listener.port()));
}

} // namespace nettest

/*
 * Builds a hub for tests around a real HubListener. The constructor makes a throw-away identity in
 * a temporary folder, admits only the agent's fingerprint while admitting_ is set, listens on a
 * localhost port the system picks and parses every frame of each opened link into heard. send()
 * and dropLink() act only on the newest link, and answerTo() searches heard for the agent's reply
 * to an id.
 */
#include "ScriptedHub.h"

#include <QTest>

using namespace agent;

namespace {

// Without an identity nothing later can work, so the test process stops with qFatal instead of
// returning an empty value.
net::Identity freshIdentity(const QTemporaryDir& folder) {
    QString error;
    const auto made = net::Identity::loadOrCreate(folder.filePath("hub"), "hub", &error);
    if (!made)
        qFatal("Cannot make the hub's identity: %s", qPrintable(error));
    return *made;
}

} // namespace

ScriptedHub::ScriptedHub(const QByteArray& agentFingerprint)
    : me(freshIdentity(folder)), listener(me) {
    listener.setAdmission([this, agentFingerprint](const QByteArray& fingerprint) {
        const bool admitted = admitting_ && fingerprint == agentFingerprint;
        // Every refusal is counted, including those caused by setAdmitting(false), so tests can
        // wait on dialsRefused() to see that the agent tried to dial.
        refused += admitted ? 0 : 1;
        return admitted;
    });
    // Port 0 lets the system choose a free port, and url() reads it back from the listener.
    if (!listener.listen(QHostAddress::LocalHost, 0))
        qFatal("The scripted hub cannot listen: %s", qPrintable(listener.errorString()));
    connect(&listener, &net::HubListener::linkOpened, this, [this](net::Link* opened_) {
        ++opened;
        // Only the newest link is kept. link is a QPointer, so it becomes null once that Link is
        // destroyed, and send() and dropLink() then do nothing.
        link = opened_;
        connect(opened_, &net::Link::frameReceived, this, [this](const QByteArray& frame) {
            const auto parsed = protocol::parse(frame);
            if (const auto* message = std::get_if<protocol::Message>(&parsed))
                heard.append(*message);
            else
                qWarning() << "scripted hub: unreadable frame" << frame;
        });
    });
}

QUrl ScriptedHub::url() const {
    return QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(listener.port()));
}

QString ScriptedHub::send(const protocol::Body& body) {
    // The counter advances even when there is no link, so ids stay unique: the first call gives
    // hub1 and the next gives hub2.
    const QString id = QStringLiteral("hub%1").arg(++sent);
    if (link)
        link->send(protocol::write({id, body}));
    return id;
}

void ScriptedHub::dropLink() {
    if (link)
        link->close();
}

QString ScriptedHub::answerTo(const QString& id) const {
    for (const protocol::Message& message : heard) {
        // Messages are checked in arrival order, and the first ack or nack naming the id wins.
        if (const auto* ack = std::get_if<protocol::Ack>(&message.body); ack && ack->of == id)
            return "ack";
        if (const auto* nack = std::get_if<protocol::Nack>(&message.body); nack && nack->of == id)
            return nack->reason;
    }
    // Empty means no answer has been heard yet, which lets tests poll with QTRY_COMPARE.
    return {};
}

#pragma once
// Lets tills command the café's PCs through a hub that runs beside the server: each till dials in
// over the same kind of link as the agents (mutual TLS, pinned), its certificate listed in
// operators.json, sends PcControl commands and gets every PC's status and event.
#include "agent/net/Identity.h"
#include "agent/net/Link.h"
#include "hub/AgentHub.h"
#include "hub/OperatorProtocol.h"
#include "hub/PinStore.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>

namespace agent::net {
class HubListener;
} // namespace agent::net

namespace hub {

class OperatorServer : public QObject {
    Q_OBJECT
public:
    OperatorServer(const agent::net::Identity& identity, AgentHub& hub,
                   const QString& operatorsFile, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const { return error; }

private:
    using Link = agent::net::Link;

    void onLinkOpened(Link* link);
    void onCommand(Link* link, const QByteArray& frame);
    void broadcast(const operators::Notice& notice);

    AgentHub& hub;
    PinStore tills;
    agent::net::HubListener* listener;
    QList<QPointer<Link>> links;
    QString error;
};

} // namespace hub

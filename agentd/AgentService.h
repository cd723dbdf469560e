#pragma once
// quillmere-agentd's work: the state machine on the steady clock, fed by the link to the paired
// hub and a tick; what it decides goes to the hub, to the lock window and to the system's own
// commands. It starts locked, whatever state it was in before it stopped.
#include "agent/AgentMachine.h"
#include "agent/MonotonicClock.h"
#include "agentd/AgentFiles.h"
#include "agentd/LockServer.h"
#include "agentd/LockUiKeeper.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

namespace agent::net {
class HubDialer;
class Link;
struct Identity;
} // namespace agent::net

struct AgentOptions {
    QString stateFolder;
    AgentConfig config;
    QString socketPath;
    QString lockUiProgram; // empty: the lock window is not started (tests, a PC without X)
};

class AgentService : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 250;
    static constexpr int kHelpEveryMs = 10000;

    explicit AgentService(AgentOptions options, QObject* parent = nullptr);
    ~AgentService() override;

    bool start(QString* error);

    static QString notPairedNotice();
    static QString noLinkNotice();

private:
    void linkUp(agent::net::Link* link);
    void linkDown();
    void react(const agent::Reaction& reaction);
    void run(agent::SystemAction action);
    void runCommand(const QStringList& command, const QString& what);
    void requestHelp(const QString& text);
    void sendWaitingHelp();
    void dismiss(qint64 messageId);
    void publish();
    agent::Screen screen() const;

    AgentOptions options;
    agent::SteadyClock clock;
    std::unique_ptr<agent::AgentMachine> machine;
    std::unique_ptr<agent::net::Identity> identity;
    std::unique_ptr<agent::net::HubDialer> dialer;
    QPointer<agent::net::Link> link;
    LockServer lockServer;
    std::unique_ptr<LockUiKeeper> keeper;
    QTimer ticker;
    qint64 savedEpoch = 0;
    QString idPrefix;
    qint64 helpSent = 0;
    QElapsedTimer sinceHelp;
    std::optional<QString> waitingHelp;
    QList<lockline::CustomerMessage> messages;
    qint64 lastMessageId = 0;
};

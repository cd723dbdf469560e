#pragma once
// The hub side of the agent-swarm benchmark: an AgentHub in a process of its own, driven by lines
// on stdin and answering on stdout, so its CPU time is its own.
//   online          -> "online N"          PCs online now
//   start           -> "started MS MS ..."  every PC gets a usage; per PC, the time from
//                                           startUsage to the agent's IN_USE event at the hub
//   end             -> "ended MS"           every usage ends; the time until all report locked
#include "hub/AgentHub.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSocketNotifier>

class SwarmHub : public QObject {
    Q_OBJECT
public:
    SwarmHub(hub::AgentHub& hub, QObject* parent = nullptr);

private:
    void onCommand(const QByteArray& line);
    void onPcChanged(const QString& computer);
    void finishRound();

    hub::AgentHub& hub;
    QSocketNotifier input;
    QByteArray pendingInput;
    QElapsedTimer clock;
    enum class Round { None, Starting, Ending } round = Round::None;
    QHash<QString, qint64> sentAt;
    QList<qint64> latencies;
    qint64 nextUsage = 1;
    QTimer deadline;
};

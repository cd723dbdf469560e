#pragma once
// A hub for tests: a real listener on 127.0.0.1 with a throw-away identity that admits one
// agent, records what it says and sends what the test tells it to.
#include "agent/Protocol.h"
#include "agent/net/HubListener.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

class ScriptedHub : public QObject {
    Q_OBJECT
public:
    explicit ScriptedHub(const QByteArray& agentFingerprint);

    const agent::net::Identity& identity() const { return me; }
    QUrl url() const;
    void setAdmitting(bool admitting) { admitting_ = admitting; }

    bool isLinked() const { return link && link->isOpen(); }
    int linksOpened() const { return opened; }
    int dialsRefused() const { return refused; }
    // Sends a hub message; its id.
    QString send(const agent::protocol::Body& body);
    void dropLink();

    // Every readable message from the agent so far, oldest first.
    const QList<agent::protocol::Message>& received() const { return heard; }
    // The first message of this type after `from`, if any.
    template <class T> const T* find(qsizetype from = 0) const {
        for (qsizetype i = from; i < heard.size(); ++i)
            if (const T* body = std::get_if<T>(&heard[i].body))
                return body;
        return nullptr;
    }
    // The ack or nack answering the message with this id: "ack", the nack's reason, or empty.
    QString answerTo(const QString& id) const;

private:
    QTemporaryDir folder;
    agent::net::Identity me;
    agent::net::HubListener listener;
    QPointer<agent::net::Link> link;
    QList<agent::protocol::Message> heard;
    bool admitting_ = true;
    int opened = 0;
    int refused = 0;
    int sent = 0;
};

#pragma once
// One open WebSocket to a peer whose certificate was checked. Both ends ping every 5 s; 15 s with
// nothing received (a frame or a pong) closes the link, so a frozen or unplugged peer is noticed
// even when no TCP reset ever arrives.
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QWebSocket;

namespace agent::net {

class Link : public QObject {
    Q_OBJECT

public:
    // Takes over `socket`, which must be connected.
    Link(QWebSocket* socket, const QByteArray& peerFingerprint, QObject* parent = nullptr);
    ~Link() override;

    QByteArray peerFingerprint() const { return peer; }
    bool isOpen() const { return !finished; }
    void send(const QByteArray& frame); // one text frame; nothing once closed
    void close();

    // For tests: the ping interval and the silence that closes, for links made afterwards.
    static void setTimings(int pingMs, int silenceMs);
    static int pingIntervalMs();
    static int silenceLimitMs();

signals:
    void frameReceived(const QByteArray& frame);
    // Exactly once: after close(), a close by the peer, an error, or silence. It arrives from the
    // event loop, never from inside close() or send().
    void closed();

private:
    void heard();
    void finish();

    QWebSocket* socket;
    QByteArray peer;
    QTimer pingTimer;
    QTimer silenceTimer;
    bool finished = false;
};

} // namespace agent::net

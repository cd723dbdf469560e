#pragma once
// `quillmere-agent pair`: the admin pairs this PC with the till's hub. The PC dials the hub
// without a pin, says hello and shows the code both screens derive from both certificates; once
// the cashier confirms the PC at the till and the hub welcomes it, the admin is asked whether the
// codes match, and only a "y" stores the hub. Anything else, or two minutes without the hub's
// word, stores nothing.
#include <QString>
#include <QUrl>

class QTextStream;

struct PairingRequest {
    QUrl hub;
    QString stateFolder;
    QString pcId;
    int waitMs = 2 * 60 * 1000;
};

// The hub's address as typed: wss://HOST[:PORT], 47113 when no port is given; invalid otherwise.
QUrl hubUrlFrom(const QString& typed);

// 0 when paired, 1 otherwise; talks to the admin on `in` and `out`.
int pair(const PairingRequest& request, QTextStream& in, QTextStream& out);

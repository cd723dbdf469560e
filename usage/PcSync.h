#pragma once

#include "hub/PcControl.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class Database;

// Keeps the café's PCs in step with the usages the till runs: a started usage unlocks its PC, a
// checked-out or cancelled one locks it. Every call returns at once; PcControl queues, sends and
// retries. Without a PcControl it does nothing. A usage that cannot be read is skipped: the next
// login or pairing sends it again.
class PcSync : public QObject {
    Q_OBJECT
public:
    PcSync(Database& db, hub::PcControl* control, QObject* parent = nullptr);

    hub::PcControl* control() const { return control_; }

    // The usage just stored: its PC unlocks with its limit and the time it has run by `now`.
    void usageStarted(qint64 usageId, const QDateTime& now);
    // The usage's bill was stored (reason "checkout") or it was thrown away ("cancel").
    void usageEnded(const QString& computer, qint64 usageId, const QString& reason);
    // Every running usage on a paired PC, sent again; a PC that already runs it changes nothing.
    void resendRunning(const QDateTime& now);

    // Milliseconds from the typed start time to `now`, as checkout counts them: a start later in
    // the day than `now` means the usage ran past midnight, one within the same minute is 0.
    static qint64 elapsedMs(const QString& usageFrom, const QDateTime& now);

private:
    Database& db_;
    QPointer<hub::PcControl> control_;
};

#pragma once

#include "hub/PcControl.h"

#include <QStringList>

// A PcControl that records each command as a line ("startUsage PC-01 7 limit=3600000
// elapsed=0", "endUsage PC-01 7 checkout", "lock PC-01", "message PC-01 Closing soon",
// "confirm 3 PC-02", ...) and whose PCs and signals the test sets.
class FakePcControl : public hub::PcControl {
    Q_OBJECT
public:
    using hub::PcControl::PcControl;

    QStringList commands;
    QList<hub::PcStatus> statuses;
    bool pairingOpen = false;
    // Tickets that confirmPairing accepts; a candidate gone meanwhile is refused.
    QList<int> confirmable;

    // Adds or replaces a PC's status and announces it as the hub would.
    void setStatus(const hub::PcStatus& status);
    // Pairs `computer` as an online, locked PC and announces the new list.
    void pair(const QString& computer, bool online = true);
    // The commands that start with `prefix` ("startUsage", "endUsage", ...).
    QStringList sent(const QString& prefix) const;

    QList<hub::PcStatus> pcs() const override { return statuses; }
    void startUsage(const QString& computer, qint64 usageId, std::optional<qint64> limitMs,
                    qint64 elapsedMs) override;
    void endUsage(const QString& computer, qint64 usageId, const QString& reason) override;
    void lock(const QString& computer) override;
    void unlock(const QString& computer) override;
    void sendMessage(const QString& computer, const QString& text) override;
    void logoff(const QString& computer) override;
    void shutdown(const QString& computer) override;
    void openPairing() override;
    void closePairing() override;
    bool confirmPairing(int ticket, const QString& computer) override;
    void unpair(const QString& computer) override;
};

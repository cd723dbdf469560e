/*
 * Stands in for the hub's PC control: each command method appends one text line to commands
 * instead of reaching a PC, and the PC list and its signals come only from what the test sets
 * through setStatus, pair and unpair. Computer names match without regard to case. confirmPairing
 * consults confirmable, so the test decides which tickets succeed.
 */
#include "tests/support/FakePcControl.h"

void FakePcControl::setStatus(const hub::PcStatus& status) {
    for (hub::PcStatus& pc : statuses) {
        // A known PC ("pc-01" matches "PC-01") is replaced in place and only pcChanged fires; an
        // unknown one is appended and pcsChanged announces the longer list.
        if (pc.computer.compare(status.computer, Qt::CaseInsensitive) == 0) {
            pc = status;
            emit pcChanged(status.computer);
            return;
        }
    }
    statuses.append(status);
    emit pcsChanged();
}

void FakePcControl::pair(const QString& computer, bool online) {
    // Every other field keeps the default of a new PcStatus.
    hub::PcStatus status;
    status.computer = computer;
    status.online = online;
    setStatus(status);
}

QStringList FakePcControl::sent(const QString& prefix) const {
    QStringList result;
    for (const QString& command : commands) {
        // Only the first space-separated word is compared, so "lock" matches neither "unlock
        // PC-01" nor "logoff PC-01".
        if (command.section(QLatin1Char(' '), 0, 0) == prefix)
            result.append(command);
    }
    return result;
}

void FakePcControl::startUsage(const QString& computer, qint64 usageId,
                               std::optional<qint64> limitMs, qint64 elapsedMs) {
    // With no limit the line reads "limit=none", otherwise the milliseconds, e.g. "startUsage
    // PC-01 7 limit=3600000 elapsed=0".
    commands.append(QStringLiteral("startUsage %1 %2 limit=%3 elapsed=%4")
                        .arg(computer)
                        .arg(usageId)
                        .arg(limitMs ? QString::number(*limitMs) : QStringLiteral("none"))
                        .arg(elapsedMs));
}

void FakePcControl::endUsage(const QString& computer, qint64 usageId, const QString& reason) {
    commands.append(QStringLiteral("endUsage %1 %2 %3").arg(computer).arg(usageId).arg(reason));
}

void FakePcControl::lock(const QString& computer) {
    commands.append(QStringLiteral("lock ") + computer);
}

void FakePcControl::unlock(const QString& computer) {
    commands.append(QStringLiteral("unlock ") + computer);
}

void FakePcControl::sendMessage(const QString& computer, const QString& text) {
    // The two-argument arg fills both places in one pass, so a "%1" inside the message text is not
    // substituted again.
    commands.append(QStringLiteral("message %1 %2").arg(computer, text));
}

void FakePcControl::logoff(const QString& computer) {
    commands.append(QStringLiteral("logoff ") + computer);
}

void FakePcControl::shutdown(const QString& computer) {
    commands.append(QStringLiteral("shutdown ") + computer);
}

void FakePcControl::openPairing() {
    pairingOpen = true;
    commands.append(QStringLiteral("openPairing"));
}

void FakePcControl::closePairing() {
    pairingOpen = false;
    commands.append(QStringLiteral("closePairing"));
}

bool FakePcControl::confirmPairing(int ticket, const QString& computer) {
    // The attempt is recorded even when the ticket is then refused.
    commands.append(QStringLiteral("confirm %1 %2").arg(ticket).arg(computer));
    if (!confirmable.contains(ticket))
        return false;
    // Removing the ticket means a second confirm with it is refused.
    confirmable.removeAll(ticket);
    pair(computer);
    return true;
}

void FakePcControl::unpair(const QString& computer) {
    // The command is recorded even for an unknown computer, which leaves the list unchanged and
    // emits nothing.
    commands.append(QStringLiteral("unpair ") + computer);
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        if (statuses[i].computer.compare(computer, Qt::CaseInsensitive) == 0) {
            statuses.removeAt(i);
            emit pcsChanged();
            return;
        }
    }
}

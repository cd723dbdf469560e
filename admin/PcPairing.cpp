/*
 * Helpers for the pairing window: which computer numbers are still free, and how the code and the
 * countdown are displayed.
 */
#include "admin/PcPairing.h"

#include "store/Computers.h"

#include <QSet>

namespace pcpairing {

QStringList unpairedComputers(Database& db, const QList<hub::PcStatus>& paired) {
    // Numbers are compared case-folded, so a paired "pc01" also removes "PC01"; the result keeps
    // the stored spelling.
    QSet<QString> taken;
    for (const hub::PcStatus& pc : paired)
        taken.insert(pc.computer.toCaseFolded());
    QStringList result;
    for (const ComputerRecord& computer : computers::list(db)) {
        if (!taken.contains(computer.ComputerNo.toCaseFolded()))
            result.append(computer.ComputerNo);
    }
    return result;
}

QString codeText(const QString& code) {
    // Only a six-character code is split 3 + 3; any other length is shown unchanged.
    return code.size() == 6 ? code.left(3) + QLatin1Char(' ') + code.mid(3) : code;
}

QString countdownText(int secondsLeft) {
    // For 119 seconds this gives "1:59". Seconds are zero-padded to two digits, minutes are not.
    return QStringLiteral("%1:%2")
        .arg(secondsLeft / 60)
        .arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

} // namespace pcpairing

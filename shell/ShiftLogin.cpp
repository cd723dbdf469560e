/*
 * Works out what a cashier's login finds at a till and builds the texts shown about it. find reads
 * the till's open shift: with none it reports NeedsFloat and looks up the carried float, otherwise
 * Resume or OtherCashier by whose name is on the shift. refusalText and closeQuestion both start
 * with openShiftText's sentence.
 */
#include "shell/ShiftLogin.h"

#include "billing/Amounts.h"

namespace shiftlogin {

ShiftAtLogin find(Database& db, const QString& till, const QString& userName) {
    ShiftAtLogin found;
    found.open = shifts::openAt(db, till);
    // open stays empty here, and carriedFloat is only looked up in this case.
    if (!found.open) {
        found.kind = ShiftAtLogin::Kind::NeedsFloat;
        found.carriedFloat = shifts::carriedFloat(db, till);
        return found;
    }
    // For example, "kim" logging in against a shift opened by "Kim" resumes it.
    const bool own = found.open->Cashier.compare(userName, Qt::CaseInsensitive) == 0;
    found.kind = own ? ShiftAtLogin::Kind::Resume : ShiftAtLogin::Kind::OtherCashier;
    return found;
}

Session inShift(Session who, const ShiftRecord& shift) {
    who.till = shift.Till;
    who.shiftNo = shift.ShiftNo;
    return who;
}

std::optional<double> readFloat(const QString& text) {
    const std::optional<double> value = money::readWholeNumber(text);
    // Text that cannot be read and negative amounts are refused, while zero passes: "-5" gives
    // nothing and "0" gives 0.
    if (!value || *value < 0)
        return std::nullopt;
    return *value;
}

QString openShiftText(const ShiftRecord& shift) {
    return QStringLiteral("%1's shift has been open at this till since %2.")
        .arg(shift.Cashier, shift.OpenedAt);
}

QString refusalText(const ShiftRecord& shift) {
    return openShiftText(shift) +
           QStringLiteral(" %1 must log in and close it, or someone allowed to close another "
                          "cashier's shift.")
               .arg(shift.Cashier);
}

QString closeQuestion(const ShiftRecord& shift) {
    return openShiftText(shift) + QStringLiteral(" Count its drawer and close it now?");
}

QString carriedText(double carriedFloat, const QString& currencyUnit) {
    QString amount = money::formatAmount(carriedFloat);
    // With no unit the amount stands alone, e.g. "Carried over from the last close: 1500".
    if (!currencyUnit.isEmpty())
        amount = currencyUnit + QLatin1Char(' ') + amount;
    return QStringLiteral("Carried over from the last close: ") + amount;
}

} // namespace shiftlogin

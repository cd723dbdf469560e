#pragma once

#include "store/Session.h"
#include "store/Shifts.h"

#include <QString>
#include <optional>

class Database;

// What a good login finds at its till: its own shift to go on with, another cashier's shift still
// open, or no shift, so one opens with a float.
struct ShiftAtLogin {
    enum class Kind { Resume, OtherCashier, NeedsFloat };
    Kind kind = Kind::NeedsFloat;
    // Resume, OtherCashier: the till's open shift.
    std::optional<ShiftRecord> open;
    // NeedsFloat: what the till's last close counted, if it ever closed one.
    std::optional<double> carriedFloat;
};

namespace shiftlogin {

// Names match without regard to letter case, as at login. Throws StoreError.
ShiftAtLogin find(Database& db, const QString& till, const QString& userName);

// The session of `who` acting in `shift`.
Session inShift(Session who, const ShiftRecord& shift);

// The opening float as typed: a number in the locale's form or with '.', not negative.
std::optional<double> readFloat(const QString& text);

// "Kim's shift has been open at this till since 2026-03-14 09:00:00."
QString openShiftText(const ShiftRecord& shift);
// The other cashier's open shift refuses a login without the right to close it.
QString refusalText(const ShiftRecord& shift);
// Asked of someone who may close it.
QString closeQuestion(const ShiftRecord& shift);
// "Carried over from the last close: 1500"
QString carriedText(double carriedFloat, const QString& currencyUnit);

} // namespace shiftlogin

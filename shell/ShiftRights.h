#pragma once

class Database;
struct Session;

// Who may do what with shifts beyond their own: one place each, so the windows and the login ask
// the same question.
namespace shiftrights {
// The X report, the Z reports and the list of closed shifts.
bool maySeeReports(Database& db, const Session& session);
// Counting and closing the drawer of a shift another cashier left open at this till.
bool mayCloseOtherShifts(Database& db, const Session& session);
} // namespace shiftrights

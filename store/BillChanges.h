#pragma once

#include "store/Bills.h"
#include "store/Session.h"

#include <QDateTime>

class Database;

// The transaction log's changes to stored bills. Each is one transaction with its audit rows: the
// change and its record of who and when are stored together or not at all. A deleted bill is
// kept aside (tblBillsDeleted) under its number, out of every listing and count but the
// administrator's; its day's totals keep it, as they did before bills were kept, so a restore
// leaves them as they are too. Each throws StoreError with nothing changed.
namespace billchanges {

enum class Outcome { Done, Unchanged, NotFound, NotAllowed };

// Edit and remove are refused (NotAllowed, nothing changed) for an account without the right.
// Stores every field but BillNo of that bill; one audit row per field whose text changed (amounts
// compared in their shortest form, as the windows show them). A field whose text is unchanged
// keeps its stored value. Nothing changed: nothing stored, Unchanged.
Outcome edit(Database& db, const BillRecord& edited, const Session& session, const QDateTime& at);
// Moves the listed bill aside.
Outcome remove(Database& db, qint64 billNo, const Session& session, const QDateTime& at);
// Puts a deleted bill back into the listing; the administrator only.
Outcome restore(Database& db, qint64 billNo, const Session& session, const QDateTime& at);

bool isDeleted(Database& db, qint64 billNo);

} // namespace billchanges

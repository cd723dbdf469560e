#pragma once

#include <QStringList>
#include <vector>

class Database;

// A bill's audit trail as the history window lists it, oldest first.
namespace billhistory {

// The column headers: "When", "Who", "What", "Field", "Old Value", "New Value".
const QStringList& headers();

// One line per audit row, in the headers' order: the moment in this system's short date and time
// of day, the user, "Edited", "Deleted" or "Restored", and for an edit the field's caption in the
// editing window with its old and new text. Throws StoreError.
std::vector<QStringList> lines(Database& db, qint64 billNo);

} // namespace billhistory

#pragma once

#include <QString>

// A fresh, encrypted Main_Data.mdb at the newest schema version, as the first-run window expects
// it.
namespace freshshop {

// Writes `folder`/Main_Data.mdb; never overwrites a file or a key. A key set in QUILLMERE_DB_KEY
// wins, as in the till; otherwise the file gets a key of its own in Quillmere.ini there, written
// before the file so that the file never lacks its key (a key the ini holds already is kept).
// Returns the file's path. Throws StoreError, leaving no half-made file behind.
QString makeInFolder(const QString& folder);

} // namespace freshshop

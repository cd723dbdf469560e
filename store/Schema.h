#pragma once

class Database;

namespace schema {
// Creates the eight tables with their indexes and the two one-row records of a fresh file, at
// the newest schema version.
void createFresh(Database& db);
// Throws StoreError when a table or a field the program reads is missing. Checked before the
// migrations run, so it asks only for what every version of the file has held.
void verify(Database& db);
} // namespace schema

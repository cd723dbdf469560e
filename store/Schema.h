#pragma once

class Database;

namespace schema {
// Creates the eight tables with their indexes and the two one-row records of a fresh file.
void createFresh(Database& db);
// Throws StoreError when a table or a field the program reads is missing.
void verify(Database& db);
} // namespace schema

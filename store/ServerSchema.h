#pragma once

class Database;

// The shop's tables on a PostgreSQL server: the same tables, fields and rules as a fresh shop
// file at the newest version, in the server's own terms.
namespace serverschema {

// The engines differ only here. Text keys compare as the file's COLLATE NOCASE does: citext
// under the "C" collation folds A-Z alone and orders by byte, whatever the database's locale.
// Amounts are doubles in both, so sums agree to the last digit. See checkDatabase().
constexpr const char* kNoCaseText = "citext COLLATE \"C\"";
constexpr const char* kAmount = "double precision";

// The channel on which every change to the shop's records is announced, with what changed
// ("usages", "settings", "computers", "packages", "users", "bills") as the payload.
constexpr const char* kChangesChannel = "quillmere_changes";

// Throws StoreError unless the database keeps text as UTF-8 under the "C" character type. The
// server compares citext keys under the database's own character type: only "C" folds A-Z alone,
// as the file does, whatever language the server's machine speaks.
void checkDatabase(Database& db);

// The version the server's tables are made at; the steps above it follow (migrations).
constexpr int kFirstVersion = 4;

// Creates the tables, their indexes, the running bill counts and the change announcements, the
// two one-row records and the schema version, in the caller's transaction. Throws StoreError.
void create(Database& db);

// True when the database holds no table, view or sequence of its own: a shop may be made there.
bool isEmpty(Database& db);

// The schema's version: the same numbers as the file's. Throws StoreError when the database holds
// no shop.
int version(Database& db);
void setVersion(Database& db, int version);

} // namespace serverschema

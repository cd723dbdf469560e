#pragma once

#include <QString>
#include <functional>

class Database;

// Shop files for the benchmarks, made once in the build's bench-data folder and kept for later
// runs: a million bills take minutes to make.
namespace benchshop {

// The key a till without Quillmere.ini uses, a passphrase: each open derives the file's key.
QString key();
// A raw key kept in bench-data's Quillmere.ini, as a shop made by quillmere-newdb has one.
QString rawKey();

// The path of bench-data/`name`. A missing file is made by `make` under a temporary path, then
// renamed, so that an interrupted run leaves no half-made file behind.
QString keptPath(const QString& name, const std::function<void(const QString& partial)>& make);

// A kept shop file made with `key` from a fresh shop (the store's own schema, as quillmere-newdb
// makes it) filled by `fill`.
QString keptFile(const QString& name, const QString& key,
                 const std::function<void(Database&)>& fill);

// What the till's checkout writes beside its bills: one day-totals row per day of the stored
// bills (its StatusDay the bills' BillDay, as the till fills both from the same date text) and
// the bill counter at the last bill.
void closeBooks(Database& db);

} // namespace benchshop

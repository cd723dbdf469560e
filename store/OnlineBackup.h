#pragma once

#include <QString>
#include <functional>
#include <optional>

class Database;

// Copies of a shop file made through SQLite's online backup: page by page through a connection,
// so every committed row is in the copy, those still in the write-ahead log included, while the
// till goes on saving bills.
namespace onlinebackup {

// Called between steps with the pages copied and the pages in all; false abandons the copy.
using Progress = std::function<bool(int copied, int total)>;

// Writes a copy of the file open on `source` to the new file `to`, keyed with `key` so that it is
// encrypted as the original is, in rollback-journal mode so that it is one self-contained file.
// The copy holds one moment of the file: writes made meanwhile are not in it. Throws StoreError
// (and removes what it wrote) when it cannot, or when `progress` abandons it.
// `pagesPerStep` pages are copied between two calls of `progress`.
void copy(Database& source, const QString& to, const QString& key, const Progress& progress = {},
          int pagesPerStep = 1024);

// What a copy holds, read through a connection to it.
struct Contents {
    qint64 bills = 0;
    std::optional<qint64> lastBillNo;
    // None in a file saved before its first-run setup: nobody could log in to it.
    qint64 administrators = 0;
};

// Throws StoreError unless PRAGMA quick_check finds the file sound.
void checkSound(Database& copy);
Contents contents(Database& copy);

} // namespace onlinebackup

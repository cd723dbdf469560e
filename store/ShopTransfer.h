#pragma once

#include "store/StoreError.h"

#include <QString>
#include <functional>
#include <vector>

class Database;

// Moves a shop from its file to an empty database on a PostgreSQL server: the server's schema,
// every row of every table (the counters with them) and the schema version, in one transaction
// on the server. Before that transaction commits, every row on the server is read back and
// compared with the file's, table by table, with the row counts and the sums of the money
// columns; it commits only when all agree. The file is only read.
namespace shoptransfer {

// Why a shop was not moved. Whatever the reason, nothing was left on the server.
enum class Refusal {
    TargetNotEmpty, // the server's database holds tables already
    FileTooOld,     // the file's schema is older than this program's: a till upgrades it
    FileTooNew,     // made by a newer program
    UnfitValue,     // a value the file's loose typing let in, which the server's column refuses
    Mismatch,       // the server's copy differs from the file
};

class Refused : public StoreError {
public:
    Refused(Refusal reason, const std::string& what) : StoreError(what), reason_(reason) {}
    Refusal reason() const { return reason_; }

private:
    Refusal reason_;
};

struct TableRows {
    QString table;
    qint64 rows = 0;
};

struct Summary {
    int version = 0;
    // Every table copied, in the order of the server's schema.
    std::vector<TableRows> tables;
};

// Runs inside the server's transaction once the rows are in, before they are compared.
using BeforeCheck = std::function<void(Database& server)>;

// Copies the shop in `file` into `server`. Throws Refused for the reasons above and StoreError
// for any other failure of either database; the server's database is then as it was.
Summary copy(Database& file, Database& server, const BeforeCheck& beforeCheck = {});

} // namespace shoptransfer

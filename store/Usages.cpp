/*
 * Plain reads and writes of tblNow rows, one statement each, with rows mapped to UsageRecord
 * through readUsage. None of them opens a transaction, so calls that must stand together need the
 * caller's Transaction around them.
 */
#include "store/Usages.h"

#include "store/Statement.h"

namespace {
// Expects the column order ID, CustomerName, ComputerNo, Package, UsageFrom, LimitMinutes, which
// list and find both select. A NULL LimitMinutes stays empty.
UsageRecord readUsage(const Statement& row) {
    UsageRecord usage{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4)};
    if (!row.isNull(5))
        usage.LimitMinutes = row.integer(5);
    return usage;
}
// Binds the key as parameter 1, so the SQL must carry exactly that one placeholder.
bool anyRow(Database& db, const char* sql, const QString& key) {
    Statement query(db, sql);
    query.bind(1, key);
    return query.next();
}
} // namespace

namespace usages {

QList<UsageRecord> list(Database& db) {
    Statement query(
        db, "SELECT ID, CustomerName, ComputerNo, Package, UsageFrom, LimitMinutes FROM tblNow"
            " ORDER BY ID");
    QList<UsageRecord> result;
    while (query.next())
        result.append(readUsage(query));
    return result;
}

// Returns nullopt when no row has that ID.
std::optional<UsageRecord> find(Database& db, qint64 id) {
    Statement query(
        db, "SELECT ID, CustomerName, ComputerNo, Package, UsageFrom, LimitMinutes FROM tblNow"
            " WHERE ID = ?");
    query.bind(1, id);
    if (!query.next())
        return std::nullopt;
    return readUsage(query);
}

// The ID comes from the caller, not from the database. An empty LimitMinutes is bound as a null
// QVariant.
void insert(Database& db, const UsageRecord& record) {
    Statement insert(db, "INSERT INTO tblNow (ID, CustomerName, ComputerNo, Package, UsageFrom,"
                         " LimitMinutes) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, record.ID)
        .bind(2, record.CustomerName)
        .bind(3, record.ComputerNo)
        .bind(4, record.Package)
        .bind(5, record.UsageFrom)
        .bind(6, record.LimitMinutes ? QVariant(*record.LimitMinutes) : QVariant());
    insert.run();
}

int remove(Database& db, qint64 id) {
    Statement del(db, "DELETE FROM tblNow WHERE ID = ?");
    del.bind(1, id).run();
    // Returns 0 when no row had that ID.
    return del.changes();
}

// True as soon as one running usage names this computer.
bool computerInUse(Database& db, const QString& computerNo) {
    return anyRow(db, "SELECT ID FROM tblNow WHERE ComputerNo = ?", computerNo);
}

bool packageInUse(Database& db, const QString& packageName) {
    return anyRow(db, "SELECT ID FROM tblNow WHERE Package = ?", packageName);
}

} // namespace usages

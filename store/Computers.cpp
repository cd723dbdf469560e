/*
 * Reads and writes tblComputers rows with one Statement per call. Each writer returns the
 * changed-row count, so a missing computer shows as 0 and is not an error.
 */
#include "store/Computers.h"

#include "store/Statement.h"

namespace {
// Steps through every remaining row, taking column 0 as the number and column 1 as the status, so
// each query here must select them in that order.
QList<ComputerRecord> readAll(Statement& query) {
    QList<ComputerRecord> result;
    while (query.next())
        result.append({query.text(0), query.text(1)});
    return result;
}
} // namespace

namespace computers {

QList<ComputerRecord> list(Database& db) {
    Statement query(db, "SELECT ComputerNo, ComputerStatus FROM tblComputers ORDER BY ComputerNo");
    return readAll(query);
}

QList<ComputerRecord> available(Database& db) {
    Statement query(
        db, "SELECT ComputerNo, ComputerStatus FROM tblComputers WHERE ComputerStatus = '1'");
    return readAll(query);
}

std::optional<ComputerRecord> find(Database& db, const QString& computerNo) {
    Statement query(db, "SELECT ComputerNo, ComputerStatus FROM tblComputers WHERE ComputerNo = ?");
    query.bind(1, computerNo);
    // Only the first matching row is returned; no row gives nullopt.
    if (!query.next())
        return std::nullopt;
    return ComputerRecord{query.text(0), query.text(1)};
}

void insert(Database& db, const ComputerRecord& record) {
    Statement insert(db, "INSERT INTO tblComputers (ComputerNo, ComputerStatus) VALUES (?, ?)");
    insert.bind(1, record.ComputerNo).bind(2, record.ComputerStatus).run();
}

int update(Database& db, const QString& oldNo, const ComputerRecord& record) {
    Statement update(db, "UPDATE tblComputers SET ComputerNo = ?, ComputerStatus = ?"
                         " WHERE ComputerNo = ?");
    update.bind(1, record.ComputerNo).bind(2, record.ComputerStatus).bind(3, oldNo).run();
    // 0 here means no computer had `oldNo`, and nothing was renamed.
    return update.changes();
}

int setStatus(Database& db, const QString& computerNo, const QString& status) {
    Statement update(db, "UPDATE tblComputers SET ComputerStatus = ? WHERE ComputerNo = ?");
    update.bind(1, status).bind(2, computerNo).run();
    return update.changes();
}

int remove(Database& db, const QString& computerNo) {
    Statement del(db, "DELETE FROM tblComputers WHERE ComputerNo = ?");
    del.bind(1, computerNo).run();
    return del.changes();
}

bool any(Database& db) {
    Statement query(db, "SELECT 1 FROM tblComputers LIMIT 1");
    // LIMIT 1 stops at the first row, so an empty table gives false without reading further.
    return query.next();
}

bool numberTaken(Database& db, const QString& number, const std::optional<QString>& except) {
    if (!except) {
        Statement query(db, "SELECT 1 FROM tblComputers WHERE ComputerNo = ?");
        query.bind(1, number);
        return query.next();
    }
    // Rows that equal `except` are left out, so renaming PC1 to PC1 is not taken, while PC2 counts
    // when a PC2 exists.
    Statement query(db, "SELECT 1 FROM tblComputers WHERE ComputerNo = ? AND ComputerNo <> ?");
    query.bind(1, number).bind(2, *except);
    return query.next();
}

// Paging by key: pass the last ComputerNo of the previous page as `after`, so rows added or
// removed between calls do not shift later pages.
QList<ComputerRecord> page(Database& db, const std::optional<QString>& after, int limit) {
    if (!after) {
        Statement query(db, "SELECT ComputerNo, ComputerStatus FROM tblComputers"
                            " ORDER BY ComputerNo LIMIT ?");
        // Binds the limit as a 64-bit integer; a negative limit is handed to the database as it
        // is.
        query.bind(1, qint64(limit));
        return readAll(query);
    }
    Statement query(db, "SELECT ComputerNo, ComputerStatus FROM tblComputers"
                        " WHERE ComputerNo > ? ORDER BY ComputerNo LIMIT ?");
    query.bind(1, *after).bind(2, qint64(limit));
    return readAll(query);
}

} // namespace computers

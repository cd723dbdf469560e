/*
 * Reads and writes tblPackages by name or by ID. Every query selects the same five columns, in the
 * order readPackage expects.
 */
#include "store/Packages.h"

#include "store/Statement.h"
#include "store/StoredText.h"

namespace {
PackageRecord readPackage(const Statement& row) {
    // The columns are read by position: ID, name, charge, discount and notes; charge and discount
    // go through storedText.
    return {row.integer(0), row.text(1), storedText(row, 2), storedText(row, 3), row.text(4)};
}
QList<PackageRecord> readAll(Statement& query) {
    QList<PackageRecord> result;
    while (query.next())
        result.append(readPackage(query));
    return result;
}
} // namespace

namespace packages {

QList<PackageRecord> list(Database& db) {
    Statement query(db, "SELECT ID, PackageName, Charge, PackageDiscount, PackageNotes"
                        " FROM tblPackages ORDER BY ID");
    return readAll(query);
}

std::optional<PackageRecord> find(Database& db, const QString& name) {
    Statement query(db, "SELECT ID, PackageName, Charge, PackageDiscount, PackageNotes"
                        " FROM tblPackages WHERE PackageName = ?");
    query.bind(1, name);
    if (!query.next())
        return std::nullopt;
    // Only the first matching row is returned.
    return readPackage(query);
}

void insert(Database& db, const PackageRecord& record) {
    Statement insert(db, "INSERT INTO tblPackages (ID, PackageName, Charge, PackageDiscount,"
                         " PackageNotes) VALUES (?, ?, ?, ?, ?)");
    // The ID comes from the caller and is written as given.
    insert.bind(1, record.ID)
        .bind(2, record.PackageName)
        .bind(3, record.Charge)
        .bind(4, record.PackageDiscount)
        .bind(5, record.PackageNotes);
    insert.run();
}

int update(Database& db, const QString& oldName, const PackageRecord& record) {
    Statement update(db, "UPDATE tblPackages SET PackageName = ?, Charge = ?, PackageNotes = ?,"
                         " PackageDiscount = ? WHERE PackageName = ?");
    // The binds follow the SQL's order, in which notes come before discount; record.ID is not
    // written.
    update.bind(1, record.PackageName)
        .bind(2, record.Charge)
        .bind(3, record.PackageNotes)
        .bind(4, record.PackageDiscount)
        .bind(5, oldName);
    update.run();
    // This is 0 when no package is called oldName.
    return update.changes();
}

int remove(Database& db, const QString& name) {
    Statement del(db, "DELETE FROM tblPackages WHERE PackageName = ?");
    del.bind(1, name).run();
    // This is the number of rows deleted, which is 0 when the name is unknown.
    return del.changes();
}

bool nameTaken(Database& db, const QString& name, const std::optional<QString>& except) {
    if (!except) {
        Statement query(db, "SELECT 1 FROM tblPackages WHERE PackageName = ?");
        query.bind(1, name);
        return query.next();
    }
    // Leaving out rows named `except` lets a rename keep its own name: renaming Gold to Gold is no
    // clash, while renaming Gold to Silver is one when a Silver exists.
    Statement query(db, "SELECT 1 FROM tblPackages WHERE PackageName = ? AND PackageName <> ?");
    query.bind(1, name).bind(2, *except);
    return query.next();
}

QList<PackageRecord> page(Database& db, std::optional<qint64> afterId, int limit) {
    // Pages are keyed by ID rather than by offset. For example, afterId 40 with limit 20 gives up
    // to 20 packages with IDs above 40; passing one page's last ID fetches the next page.
    if (!afterId) {
        Statement query(db, "SELECT ID, PackageName, Charge, PackageDiscount, PackageNotes"
                            " FROM tblPackages ORDER BY ID LIMIT ?");
        query.bind(1, qint64(limit));
        return readAll(query);
    }
    Statement query(db, "SELECT ID, PackageName, Charge, PackageDiscount, PackageNotes"
                        " FROM tblPackages WHERE ID > ? ORDER BY ID LIMIT ?");
    query.bind(1, *afterId).bind(2, qint64(limit));
    return readAll(query);
}

} // namespace packages

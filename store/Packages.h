#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// A priced package. Charge and PackageDiscount are stored and read back as the text typed
// ("45.50" stays "45.50"); checkout reads them as amounts.
struct PackageRecord {
    qint64 ID = 0;
    QString PackageName;
    QString Charge;
    QString PackageDiscount;
    QString PackageNotes;
};

namespace packages {
// All packages by number.
QList<PackageRecord> list(Database& db);
// The name matches without regard to letter case.
std::optional<PackageRecord> find(Database& db, const QString& name);
void insert(Database& db, const PackageRecord& record);
// Writes name, charge, notes and discount of the package called `oldName`; the ID stays.
int update(Database& db, const QString& oldName, const PackageRecord& record);
int remove(Database& db, const QString& name);

// Whether a package other than `except` has this name (letter case ignored).
bool nameTaken(Database& db, const QString& name,
               const std::optional<QString>& except = std::nullopt);
// Up to `limit` packages by number, starting after package `afterId` (from the first when empty).
QList<PackageRecord> page(Database& db, std::optional<qint64> afterId, int limit);
} // namespace packages

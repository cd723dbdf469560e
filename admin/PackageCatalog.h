#pragma once

#include "admin/CatalogListModel.h"
#include "store/Packages.h"
#include "store/Session.h"

#include <QString>
#include <optional>

class Database;

// The fields of a package as typed.
struct PackageInput {
    QString name;
    QString charge;
    QString discount;
    QString notes;
};

// What became of a change to the packages.
enum class PackageChange {
    Done,
    EmptyName,
    NameTaken,
    ChargeInvalid,
    DiscountInvalid,
    InUse,
    NotFound,
    NotAllowed,
    CounterMissing
};

namespace packagecatalog {

// Package names in the order of the list (by number), keyed by the number.
CatalogListModel::PageReader pageReader(Database& db);

// The amount check of charge and discount: the text converts, in the user's locale, to a
// number that rounds (half to even) into -32768..32767. Empty text fails.
bool amountPasses(const QString& text);
// Empty notes become "(None)" and an empty discount "0"; everything else stays as typed. (The
// writes below store an amount checkout would misread as the number the check read.)
PackageInput withDefaults(PackageInput input);
// True when no package other than `except` has this name (letter case ignored).
bool isFree(Database& db, const QString& name, const std::optional<QString>& except = std::nullopt);
// The next package number (the counter plus one); empty when the counter record is missing.
std::optional<qint64> proposedNumber(Database& db);

// What a cashier may do with a stored package: nothing while a running usage names it.
struct Selection {
    bool mayUpdate = false;
    bool mayDelete = false;
    std::optional<PackageRecord> record;
};
// Adding and deleting are for those allowed to manage the catalog (the administrator always).
bool mayAdd(Database& db, const Session& session);
Selection select(Database& db, const QString& name, const Session& session);

// Each checks in the order the windows report (name, then charge, then discount), applies the
// defaults and writes in one transaction; nothing is written unless Done comes back.
// `add` stores package `id` and moves the package counter to it, both or neither.
PackageChange add(Database& db, qint64 id, const PackageInput& input, const Session& session);
// Writes name, charge, discount and notes of `selected`; its number stays. Keeping the name (in
// any letter case) is no clash with itself.
PackageChange update(Database& db, const QString& selected, const PackageInput& input);
PackageChange remove(Database& db, const QString& selected, const Session& session);

} // namespace packagecatalog

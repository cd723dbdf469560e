/*
 * Implements the package window's rules: paging names keyed by package number, filling defaults,
 * checking amounts, deciding rights, and adding, updating and removing packages. The empty-name
 * check runs before any transaction. The name clash, defaults, amount checks and record lookups
 * run inside one, so a write is committed only after all its checks pass. Adding also moves the
 * package counter to the new number in the same transaction.
 */
#include "admin/PackageCatalog.h"

#include "admin/TypedAmount.h"
#include "billing/Amounts.h"
#include "store/Counters.h"
#include "store/Transaction.h"
#include "store/Usages.h"
#include "store/UserRights.h"

namespace packagecatalog {

namespace {
// Name and amount checks that need no database.
std::optional<PackageChange> fieldProblem(const PackageInput& input) {
    // Only emptiness is checked here; a name of spaces passes.
    if (input.name.isEmpty())
        return PackageChange::EmptyName;
    return std::nullopt;
}

std::optional<PackageChange> amountProblem(const PackageInput& input) {
    // Charge is checked before discount, so a package bad in both reports ChargeInvalid.
    if (!amountPasses(input.charge))
        return PackageChange::ChargeInvalid;
    if (!amountPasses(input.discount))
        return PackageChange::DiscountInvalid;
    return std::nullopt;
}

// Amounts go in as checkout will read them; the check already passed them.
PackageRecord recordOf(qint64 id, const PackageInput& input) {
    // The given id is kept as is; charge and discount go through typedamount::storedText, while
    // name and notes are stored as typed.
    return {id, input.name, typedamount::storedText(input.charge),
            typedamount::storedText(input.discount), input.notes};
}
} // namespace

CatalogListModel::PageReader pageReader(Database& db) {
    return [&db](const QVariant& after, int limit) {
        const QList<PackageRecord> rows = packages::page(
            db, after.isNull() ? std::nullopt : std::optional<qint64>(after.toLongLong()), limit);
        CatalogListModel::Page page;
        for (const PackageRecord& row : rows)
            page.names.append(row.PackageName);
        // The last row's ID becomes the key the next page starts after.
        if (!rows.isEmpty())
            page.lastKey = rows.last().ID;
        return page;
    };
}

bool amountPasses(const QString& text) {
    // Passes exactly when money::toInt16 yields a value for the text.
    return money::toInt16(text).has_value();
}

PackageInput withDefaults(PackageInput input) {
    // Defaults are applied after the name check but before the amount checks, so an empty discount
    // passes as "0" while an empty charge still fails.
    if (input.notes.isEmpty())
        input.notes = QStringLiteral("(None)");
    if (input.discount.isEmpty())
        input.discount = QStringLiteral("0");
    return input;
}

bool isFree(Database& db, const QString& name, const std::optional<QString>& except) {
    return !packages::nameTaken(db, name, except);
}

std::optional<qint64> proposedNumber(Database& db) {
    // Example: a stored Package counter of 41 proposes 42; without a counter record nothing is
    // proposed.
    const auto counter = counters::load(db);
    if (!counter)
        return std::nullopt;
    return counter->Package + 1;
}

bool mayAdd(Database& db, const Session& session) {
    return userrights::allowed(db, session, UserRight::ManageCatalog);
}

Selection select(Database& db, const QString& name, const Session& session) {
    Selection selection;
    const bool inUse = usages::packageInUse(db, name);
    selection.mayUpdate = !inUse;
    // Deleting needs both no running usage and the ManageCatalog right that mayAdd checks.
    selection.mayDelete = !inUse && mayAdd(db, session);
    selection.record = packages::find(db, name);
    return selection;
}

PackageChange add(Database& db, qint64 id, const PackageInput& typed, const Session& session) {
    if (!mayAdd(db, session))
        return PackageChange::NotAllowed;
    if (const auto problem = fieldProblem(typed))
        return *problem;
    Transaction transaction(db);
    // A name clash is reported before any amount problem, in the order the windows report.
    if (packages::nameTaken(db, typed.name))
        return PackageChange::NameTaken;
    const PackageInput input = withDefaults(typed);
    if (const auto problem = amountProblem(input))
        return *problem;
    packages::insert(db, recordOf(id, input));
    // The number counts as issued only together with its package.
    if (!counters::setPackage(db, id))
        return PackageChange::CounterMissing;
    transaction.commit();
    return PackageChange::Done;
}

PackageChange update(Database& db, const QString& selected, const PackageInput& typed) {
    if (const auto problem = fieldProblem(typed))
        return *problem;
    Transaction transaction(db);
    if (packages::nameTaken(db, typed.name, selected))
        return PackageChange::NameTaken;
    const PackageInput input = withDefaults(typed);
    if (const auto problem = amountProblem(input))
        return *problem;
    // The stored ID is reused, so an update never renumbers a package.
    const auto stored = packages::find(db, selected);
    // Unlike remove, NotFound and InUse are checked only after the name and amount checks, so bad
    // input is reported first even for a vanished or busy package.
    if (!stored)
        return PackageChange::NotFound;
    if (usages::packageInUse(db, selected))
        return PackageChange::InUse;
    packages::update(db, selected, recordOf(stored->ID, input));
    transaction.commit();
    return PackageChange::Done;
}

PackageChange remove(Database& db, const QString& selected, const Session& session) {
    if (!mayAdd(db, session))
        return PackageChange::NotAllowed;
    Transaction transaction(db);
    if (!packages::find(db, selected))
        return PackageChange::NotFound;
    if (usages::packageInUse(db, selected))
        return PackageChange::InUse;
    packages::remove(db, selected);
    transaction.commit();
    return PackageChange::Done;
}

} // namespace packagecatalog

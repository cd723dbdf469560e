/*
 * Holds the rules behind the computers window: mapping between the picker's status words and
 * stored codes, paging computer numbers into a CatalogListModel, deciding what a session may do,
 * and adding, updating and removing computers. Each change checks its input first, then repeats
 * the database checks inside a Transaction and returns a ComputerChange. Every early return comes
 * before commit(), so only the Done path commits.
 */
#include "admin/ComputerCatalog.h"

#include "store/Computers.h"
#include "store/Transaction.h"
#include "store/Usages.h"
#include "store/UserRights.h"

namespace computercatalog {

QString statusCode(const QString& word) {
    // Example: "" or "Available" give "1"; "Busy" or any other word gives "0".
    return word.isEmpty() || word == QLatin1String(kAvailable) ? QStringLiteral("1")
                                                               : QStringLiteral("0");
}

QString statusWord(const QString& code) {
    return QString::fromLatin1(code == QLatin1String("1") ? kAvailable : kBusy);
}

CatalogListModel::PageReader pageReader(Database& db) {
    // The lambda holds db by reference, so the Database must outlive any model using this reader.
    // A null key starts from the first number; otherwise the key's string is passed on.
    return [&db](const QVariant& after, int limit) {
        const QList<ComputerRecord> rows = computers::page(
            db, after.isNull() ? std::nullopt : std::optional<QString>(after.toString()), limit);
        CatalogListModel::Page page;
        for (const ComputerRecord& row : rows)
            page.names.append(row.ComputerNo);
        if (!rows.isEmpty())
            page.lastKey = rows.last().ComputerNo;
        return page;
    };
}

bool mayAdd(Database& db, const Session& session) {
    // The second condition lets anyone add while no computer is stored.
    return userrights::allowed(db, session, UserRight::ManageCatalog) || !computers::any(db);
}

bool isFree(Database& db, const QString& number, const std::optional<QString>& except) {
    return !computers::numberTaken(db, number, except);
}

Selection select(Database& db, const QString& number, const Session& session) {
    Selection selection;
    const bool inUse = usages::computerInUse(db, number);
    // Updating needs no right, only that no running usage names the computer; deleting also needs
    // ManageCatalog.
    selection.mayUpdate = !inUse;
    selection.mayDelete = !inUse && userrights::allowed(db, session, UserRight::ManageCatalog);
    // statusWord stays empty when the number is no longer stored.
    if (const auto row = computers::find(db, number))
        selection.statusWord = statusWord(row->ComputerStatus);
    return selection;
}

ComputerChange add(Database& db, const QString& number, const QString& statusWord, bool mayAdd) {
    if (!mayAdd)
        return ComputerChange::NotAllowed;
    if (number.isEmpty())
        return ComputerChange::EmptyNumber;
    Transaction transaction(db);
    // The clash check runs inside the transaction so that it and the insert work on the same data.
    if (computers::numberTaken(db, number))
        return ComputerChange::NumberTaken;
    computers::insert(db, {number, statusCode(statusWord)});
    transaction.commit();
    return ComputerChange::Done;
}

ComputerChange update(Database& db, const QString& selected, const QString& number,
                      const QString& statusWord) {
    if (number.isEmpty())
        return ComputerChange::EmptyNumber;
    Transaction transaction(db);
    // The order of checks decides what the cashier is told: missing first, then in use, then a
    // clash with another computer's number.
    if (!computers::find(db, selected))
        return ComputerChange::NotFound;
    if (usages::computerInUse(db, selected))
        return ComputerChange::InUse;
    // Passing selected as the exception keeps the row from clashing with itself.
    if (computers::numberTaken(db, number, selected))
        return ComputerChange::NumberTaken;
    computers::update(db, selected, {number, statusCode(statusWord)});
    transaction.commit();
    return ComputerChange::Done;
}

ComputerChange remove(Database& db, const QString& selected, const Session& session) {
    if (!userrights::allowed(db, session, UserRight::ManageCatalog))
        return ComputerChange::NotAllowed;
    Transaction transaction(db);
    if (!computers::find(db, selected))
        return ComputerChange::NotFound;
    if (usages::computerInUse(db, selected))
        return ComputerChange::InUse;
    computers::remove(db, selected);
    transaction.commit();
    return ComputerChange::Done;
}

} // namespace computercatalog

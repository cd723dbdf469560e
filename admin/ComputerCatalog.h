#pragma once

#include "admin/CatalogListModel.h"
#include "store/Session.h"

#include <QString>
#include <optional>

class Database;

// What became of a change to the computers list.
enum class ComputerChange { Done, EmptyNumber, NumberTaken, InUse, NotFound, NotAllowed };

namespace computercatalog {

inline constexpr const char* kAvailable = "Available";
inline constexpr const char* kBusy = "Busy";

// The stored status for a picker's word: "1" for "Available" or an empty picker, else "0".
QString statusCode(const QString& word);
// The picker's word for a stored status: "Available" for "1", "Busy" for anything else.
QString statusWord(const QString& code);

// Computer numbers in the order of the list, keyed by the number itself.
CatalogListModel::PageReader pageReader(Database& db);

// Adding and deleting are for those allowed to manage the catalog (the administrator always);
// adding also for every cashier while no computer is stored.
bool mayAdd(Database& db, const Session& session);
// True when no computer other than `except` has this number (letter case ignored).
bool isFree(Database& db, const QString& number,
            const std::optional<QString>& except = std::nullopt);

// What a cashier may do with a stored computer: nothing while a running usage names it.
struct Selection {
    bool mayUpdate = false;
    bool mayDelete = false;
    // The status word of the stored row; empty when the row is gone.
    std::optional<QString> statusWord;
};
Selection select(Database& db, const QString& number, const Session& session);

// Each checks and writes in one transaction; nothing is written unless Done comes back. `mayAdd`
// is the window's answer from mayAdd() when it opened, so the first computers can all be added.
ComputerChange add(Database& db, const QString& number, const QString& statusWord, bool mayAdd);
// Renumbers `selected` and sets its status; keeping the number (in any letter case) is no
// clash with itself.
ComputerChange update(Database& db, const QString& selected, const QString& number,
                      const QString& statusWord);
ComputerChange remove(Database& db, const QString& selected, const Session& session);

} // namespace computercatalog

/*
 * Brings a shop's schema up to date by running the numbered steps above the version it carries,
 * recording each version as it goes.
 */
#include "store/Migrations.h"

#include "store/Database.h"
#include "store/ServerSchema.h"
#include "store/Statement.h"
#include "store/Transaction.h"

#include <string>

namespace migrations {

int newestVersion(const std::vector<Step>& steps) {
    // This relies on the steps being oldest first, so that the last one is the newest.
    return steps.empty() ? 0 : steps.back().version;
}

int fileVersion(Database& db) {
    if (db.engine() == Database::Engine::Server)
        return serverschema::version(db);
    Statement query(db, "PRAGMA user_version");
    query.next();
    return int(query.integer(0));
}

// A pragma takes no bound parameters; the number is the program's own, never typed text.
void setFileVersion(Database& db, int version) {
    if (db.engine() == Database::Engine::Server) {
        serverschema::setVersion(db, version);
        return;
    }
    db.execute(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

void applySteps(Database& db, int from, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        // Example: from version 3 with steps 1 to 6, this runs 4, 5 and 6 and leaves version 6.
        if (step.version <= from)
            continue;
        step.apply(db);
        // The version is recorded after each step within the same transaction, so it names the
        // last step applied.
        setFileVersion(db, step.version);
    }
}

void run(Database& db, const std::vector<Step>& steps) {
    // The version is read before the transaction opens, and the commit is reached only once every
    // step has returned.
    const int from = fileVersion(db);
    Transaction transaction(db);
    applySteps(db, from, steps);
    transaction.commit();
}

} // namespace migrations

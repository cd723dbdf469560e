#include "shell/ShiftRights.h"

#include "store/Session.h"

// Until rights per account are stored, the administrator alone holds these two.
namespace shiftrights {

bool maySeeReports(Database& db, const Session& session) {
    (void)db;
    return session.isAdministrator;
}

bool mayCloseOtherShifts(Database& db, const Session& session) {
    (void)db;
    return session.isAdministrator;
}

} // namespace shiftrights

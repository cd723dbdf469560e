/*
 * Answers the two shift permission questions, each by passing one UserRight to userrights::allowed
 * for the session.
 */
#include "shell/ShiftRights.h"

#include "store/Session.h"
#include "store/UserRights.h"

namespace shiftrights {

bool maySeeReports(Database& db, const Session& session) {
    return userrights::allowed(db, session, UserRight::SeeReports);
}

bool mayCloseOtherShifts(Database& db, const Session& session) {
    return userrights::allowed(db, session, UserRight::CloseOtherShifts);
}

} // namespace shiftrights

#pragma once

#include "store/Session.h"

#include <QtGlobal>

class Database;

enum class CancelOutcome { Cancelled, NotFound, NotAllowed };

// Throws the running usage away unbilled and frees its computer, both or neither. A computer
// number that matches no computer leaves the computers as they are. NotAllowed, with nothing
// changed, for an account that may not cancel a usage. Throws StoreError when the
// database refuses a write. `cancelled`, when given, receives the usage thrown away.
struct UsageRecord;
CancelOutcome cancelUsage(Database& db, const Session& session, qint64 id,
                          UsageRecord* cancelled = nullptr);

#pragma once

#include "store/ServerAddress.h"

#include <QString>

typedef struct pg_conn PGconn;

namespace pgconnect {

// Seconds a till waits for a server that does not answer before it says so.
constexpr int kConnectTimeoutSeconds = 5;

// Opens a connection to the shop's server. The password is handed to libpq apart from the URL and
// never appears in a message. Throws StoreError with Cause::ServerUnreachable or
// Cause::LoginRefused.
PGconn* open(const ServerAddress& address, const char* purpose = "Quillmere");

// "host:port/dbname" of a URL, for messages: never the password a URL may carry.
QString placeOf(const QString& url);

} // namespace pgconnect

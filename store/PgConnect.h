#pragma once

#include "store/ServerAddress.h"
#include "store/StoreError.h"

#include <QString>

typedef struct pg_conn PGconn;

namespace pgconnect {

// Seconds a till waits for a server that does not answer before it says so.
constexpr int kConnectTimeoutSeconds = 5;

// Opens a connection to the shop's server. The password is handed to libpq apart from the URL and
// never appears in a message. Throws StoreError with Cause::ServerUnreachable or
// Cause::LoginRefused.
PGconn* open(const ServerAddress& address, const char* purpose = "Quillmere");

// The same connection, begun without waiting for the server: the caller drives it with
// PQconnectPoll on PQsocket (libpq's non-blocking connect) and enforces kConnectTimeoutSeconds
// itself. Throws StoreError for an address that is not a URL.
PGconn* start(const ServerAddress& address, const char* purpose);

// What a failed connection attempt means for the till: Cause::LoginRefused or
// Cause::ServerUnreachable, with libpq's reason and never the password. Closes nothing.
StoreError failure(PGconn* connection, const ServerAddress& address);

// "host:port/dbname" of a URL, for messages: never the password a URL may carry.
QString placeOf(const QString& url);

} // namespace pgconnect

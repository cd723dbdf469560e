#pragma once

#include <QString>

// Where a shop kept on a PostgreSQL server lives. Without a URL the shop is the file beside the
// program.
struct ServerAddress {
    // A libpq URL, postgresql://user@host:port/dbname, with any libpq options after "?"
    // (sslmode=verify-full, for one).
    QString url;
    // Empty: libpq finds one in ~/.pgpass, or the server asks for none.
    QString password;
    // The certificate authority that signed the server's certificate, for sslmode=verify-full.
    QString caFile;

    bool isSet() const { return !url.isEmpty(); }
};

#pragma once

#include "store/ServerAddress.h"

#include <QString>
#include <optional>

// The PostgreSQL database a command works on: the URL from its command line, the password from
// QUILLMERE_DB_PASSWORD (else libpq's own ~/.pgpass), the certificate authority from
// QUILLMERE_DB_CA. A password never travels on the command line, where every user of the
// machine could read it: a URL that carries one is refused, with `refusal` saying why.
std::optional<ServerAddress> serverTarget(const QString& url, QString& refusal);

/*
 * Refuses a PostgreSQL connection URL that carries a non-empty password, reporting why in
 * `refusal`; otherwise builds the ServerAddress from the trimmed URL, with the password and
 * certificate authority read from QUILLMERE_DB_PASSWORD and QUILLMERE_DB_CA.
 */
#include "tools/ServerTarget.h"

#include <QByteArray>
#include <libpq-fe.h>

std::optional<ServerAddress> serverTarget(const QString& url, QString& refusal) {
    char* error = nullptr;
    // A string libpq cannot parse gives null options, so the loop finds no password and the URL
    // goes on as typed.
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    PQfreemem(error);
    bool carriesPassword = false;
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        // An empty value, as in "password=", does not count as a password.
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            carriesPassword = true;
    }
    PQconninfoFree(options);
    if (carriesPassword) {
        refusal = QStringLiteral("the server address holds a password, which does not belong on "
                                 "the command line: set QUILLMERE_DB_PASSWORD or put it in "
                                 "~/.pgpass, and give the address without it");
        return std::nullopt;
    }
    ServerAddress address;
    address.url = url.trimmed();
    address.password = qEnvironmentVariable("QUILLMERE_DB_PASSWORD");
    address.caFile = qEnvironmentVariable("QUILLMERE_DB_CA");
    return address;
}

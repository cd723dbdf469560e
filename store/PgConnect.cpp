/*
 * Turns a till's server address into libpq connections, either opened at once or begun for the
 * caller to poll, and turns a failed attempt into a StoreError that tells a refused login from an
 * unreachable server. The URL goes through libpq's own conninfo parser in two places: to reject an
 * unreadable address before any connection, and to name host, port and database in messages. The
 * URL goes to libpq as the dbname value with expansion on, so libpq reads it as a connection
 * string, and the keywords after it, such as the password and CA file, are applied alongside it.
 */
#include "store/PgConnect.h"

#include "store/StoreError.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <memory>

namespace {

struct Options {
    // Owns libpq's parsed option array and frees it with PQconninfoFree; it is null when parsing
    // failed.
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> list{nullptr, PQconninfoFree};
    QString value(const char* keyword) const {
        // The array ends at an entry with a null keyword; a null list yields no entries and so an
        // empty result.
        for (const PQconninfoOption* option = list.get(); option && option->keyword; ++option) {
            // An option the URL did not set has a null val, so absent and empty both come back as
            // an empty string.
            if (qstrcmp(option->keyword, keyword) == 0 && option->val)
                return QString::fromUtf8(option->val);
        }
        return {};
    }
};

Options parse(const QString& url) {
    Options options;
    char* error = nullptr;
    options.list.reset(PQconninfoParse(url.toUtf8().constData(), &error));
    // The parser's message is dropped; a null list alone marks the failure.
    PQfreemem(error);
    return options;
}

bool refusedLogin(PGconn* connection) {
    // The server's own words for a refused login; every other failure is about reaching it.
    const QByteArray message = PQerrorMessage(connection);
    return PQconnectionNeedsPassword(connection) ||
           message.contains("password authentication failed") ||
           message.contains("no pg_hba.conf entry") || message.contains("role \"") ||
           message.contains("no password supplied");
}

} // namespace

namespace pgconnect {

// Example: a URL naming only the database shop gives "localhost:5432/shop", using libpq's default
// host and port.
QString placeOf(const QString& url) {
    const Options options = parse(url);
    if (!options.list)
        return QStringLiteral("(an unreadable server address)");
    const QString host =
        options.value("host").isEmpty() ? QStringLiteral("localhost") : options.value("host");
    const QString port =
        options.value("port").isEmpty() ? QStringLiteral("5432") : options.value("port");
    return QStringLiteral("%1:%2/%3").arg(host, port, options.value("dbname"));
}

namespace {

// The options every connection of a till carries. The password goes to libpq apart from the URL.
class Parameters {
public:
    // values_ points into the QByteArray members, so the object must stay alive while libpq reads
    // the two arrays.
    Parameters(const ServerAddress& address, const char* purpose)
        : url_(address.url.toUtf8()), password_(address.password.toUtf8()),
          caFile_(address.caFile.toUtf8()), timeout_(QByteArray::number(kConnectTimeoutSeconds)) {
        // Keepalives notice a server that vanished without closing the connection within seconds.
        keywords_ = {"dbname",          "application_name",    "connect_timeout",
                     "keepalives_idle", "keepalives_interval", "keepalives_count",
                     "client_encoding"};
        // Same order as keywords_: idle 10 s, then 3 probes 3 s apart, so a silent server is
        // noticed after about 10 + 3×3 = 19 seconds.
        values_ = {url_.constData(), purpose, timeout_.constData(), "10", "3", "3", "UTF8"};
        // An empty password or CA file adds no keyword, leaving whatever the URL itself says.
        if (!password_.isEmpty()) {
            keywords_.push_back("password");
            values_.push_back(password_.constData());
        }
        if (!caFile_.isEmpty()) {
            keywords_.push_back("sslrootcert");
            values_.push_back(caFile_.constData());
        }
        // libpq reads both arrays up to this null terminator.
        keywords_.push_back(nullptr);
        values_.push_back(nullptr);
    }
    const char* const* keywords() const { return keywords_.data(); }
    const char* const* values() const { return values_.data(); }

private:
    QByteArray url_, password_, caFile_, timeout_;
    std::vector<const char*> keywords_, values_;
};

void checkUrl(const ServerAddress& address) {
    if (!parse(address.url).list)
        // Not the address itself: an unreadable one may still hold a password.
        throw StoreError("the server address is not a PostgreSQL URL of the form "
                         "postgresql://user@host:port/dbname",
                         StoreError::Cause::ServerUnreachable);
}

} // namespace

PGconn* open(const ServerAddress& address, const char* purpose) {
    checkUrl(address);
    const Parameters parameters(address, purpose);
    PGconn* connection = PQconnectdbParams(parameters.keywords(), parameters.values(), 1);
    if (PQstatus(connection) == CONNECTION_OK)
        return connection;
    // Built before PQfinish because it reads the connection's error message.
    const StoreError error = failure(connection, address);
    PQfinish(connection);
    throw error;
}

PGconn* start(const ServerAddress& address, const char* purpose) {
    checkUrl(address);
    const Parameters parameters(address, purpose);
    // A non-null connection may already have failed; the caller finds that out while polling.
    PGconn* connection = PQconnectStartParams(parameters.keywords(), parameters.values(), 1);
    if (!connection)
        throw StoreError("out of memory for a connection to " + placeOf(address.url).toStdString(),
                         StoreError::Cause::ServerUnreachable);
    return connection;
}

StoreError failure(PGconn* connection, const ServerAddress& address) {
    const std::string reason =
        QString::fromUtf8(PQerrorMessage(connection)).trimmed().toStdString();
    const std::string place = placeOf(address.url).toStdString();
    // A refused login is reported apart, since trying again will not help until the login is
    // changed.
    if (refusedLogin(connection))
        return StoreError("the server at " + place + " refused the login: " + reason,
                          StoreError::Cause::LoginRefused);
    return StoreError("cannot reach the server at " + place + ": " + reason,
                      StoreError::Cause::ServerUnreachable);
}

} // namespace pgconnect

#include "store/PgConnect.h"

#include "store/StoreError.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <memory>

namespace {

struct Options {
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> list{nullptr, PQconninfoFree};
    QString value(const char* keyword) const {
        for (const PQconninfoOption* option = list.get(); option && option->keyword; ++option) {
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

PGconn* open(const ServerAddress& address, const char* purpose) {
    if (!parse(address.url).list)
        throw StoreError("the server address " + address.url.toStdString() +
                             " is not a PostgreSQL URL",
                         StoreError::Cause::ServerUnreachable);
    const QByteArray url = address.url.toUtf8();
    const QByteArray password = address.password.toUtf8();
    const QByteArray caFile = address.caFile.toUtf8();
    const QByteArray timeout = QByteArray::number(kConnectTimeoutSeconds);
    // Keepalives notice a server that vanished without closing the connection within seconds.
    std::vector<const char*> keywords = {
        "dbname",          "application_name",    "connect_timeout",
        "keepalives_idle", "keepalives_interval", "keepalives_count",
        "client_encoding"};
    std::vector<const char*> values = {
        url.constData(), purpose, timeout.constData(), "10", "3", "3", "UTF8"};
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(password.constData());
    }
    if (!caFile.isEmpty()) {
        keywords.push_back("sslrootcert");
        values.push_back(caFile.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (PQstatus(connection) == CONNECTION_OK)
        return connection;
    const std::string reason =
        QString::fromUtf8(PQerrorMessage(connection)).trimmed().toStdString();
    const bool login = refusedLogin(connection);
    PQfinish(connection);
    const std::string place = placeOf(address.url).toStdString();
    if (login)
        throw StoreError("the server at " + place + " refused the login: " + reason,
                         StoreError::Cause::LoginRefused);
    throw StoreError("cannot reach the server at " + place + ": " + reason,
                     StoreError::Cause::ServerUnreachable);
}

} // namespace pgconnect

#include "store/PgSession.h"

#include "store/PgConnect.h"
#include "store/StoreError.h"

#include <libpq-fe.h>
#include <memory>
#include <string_view>

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

StoreError::Cause causeOf(const std::string& sqlState, PGconn* connection) {
    if (PQstatus(connection) != CONNECTION_OK || sqlState.rfind("08", 0) == 0 ||
        sqlState == "57P01" || sqlState == "57P02")
        return StoreError::Cause::ConnectionLost;
    if (sqlState == "57P03")
        return StoreError::Cause::ServerUnreachable;
    // Serialization failure, deadlock: the other till won; the same work may run again.
    if (sqlState == "40001" || sqlState == "40P01")
        return StoreError::Cause::Conflict;
    return StoreError::Cause::Other;
}

} // namespace

PgSession::PgSession(ServerAddress address) : address_(std::move(address)) {
    connection_ = pgconnect::open(address_);
}

PgSession::~PgSession() {
    close();
}

void PgSession::close() {
    if (connection_)
        PQfinish(connection_);
    connection_ = nullptr;
    prepared_.clear();
}

void PgSession::reconnectIfLost() {
    if (connection_ && PQstatus(connection_) == CONNECTION_OK)
        return;
    if (inTransaction_)
        throw StoreError("the connection to the server was lost in the middle of a transaction",
                         StoreError::Cause::ConnectionLost);
    reopen();
}

void PgSession::reopen() {
    close();
    connection_ = pgconnect::open(address_);
}

std::string PgSession::numberedPlaceholders(const char* sql) {
    std::string out;
    int number = 0;
    char quote = 0;
    for (const char* c = sql; *c; ++c) {
        if (quote) {
            if (*c == quote)
                quote = 0;
        } else if (*c == '\'' || *c == '"') {
            quote = *c;
        } else if (*c == '?') {
            out += '$' + std::to_string(++number);
            continue;
        }
        out += *c;
    }
    return out;
}

void PgSession::fail(const PGresult* result, const char* what) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    const std::string message = std::string(what) + ": " + PQerrorMessage(connection_);
    throw StoreError(message.substr(0, message.find_last_not_of('\n') + 1),
                     causeOf(sqlState, connection_), sqlState);
}

const std::string& PgSession::preparedName(const char* sql) {
    const auto found = prepared_.find(sql);
    if (found != prepared_.end())
        return found->second;
    const std::string name = "q" + std::to_string(prepared_.size() + 1);
    const std::string numbered = numberedPlaceholders(sql);
    const Result result(PQprepare(connection_, name.c_str(), numbered.c_str(), 0, nullptr),
                        PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail(result.get(), "cannot prepare statement");
    return prepared_.emplace(sql, name).first->second;
}

PGresult* PgSession::run(const char* sql, const std::vector<QByteArray>& values) {
    try {
        return runOnce(sql, values);
    } catch (const StoreError& error) {
        // A connection the server dropped while the till stood idle shows only when next used. A
        // read outside a transaction changes nothing, so it is simply asked again on a new one;
        // a write may have been done before the answer was lost, so it is reported.
        const bool read = std::string_view(sql).substr(0, 6) == "SELECT";
        if (error.cause() != StoreError::Cause::ConnectionLost || inTransaction_ || !read)
            throw;
        reopen();
        return runOnce(sql, values);
    }
}

PGresult* PgSession::runOnce(const char* sql, const std::vector<QByteArray>& values) {
    reconnectIfLost();
    const std::string& name = preparedName(sql);
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const QByteArray& value : values)
        pointers.push_back(value.isNull() ? nullptr : value.constData());
    PGresult* result = PQexecPrepared(connection_, name.c_str(), int(pointers.size()),
                                      pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const Result failed(result, PQclear);
        fail(failed.get(), "statement failed");
    }
    const char* changed = PQcmdTuples(result);
    changes_ = changed && *changed ? std::atoi(changed) : 0;
    return result;
}

void PgSession::execute(const char* sql) {
    reconnectIfLost();
    const Result result(PQexec(connection_, sql), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result.get(), "statement failed");
}

void PgSession::begin() {
    try {
        execute("BEGIN");
    } catch (const StoreError& error) {
        // A server that dropped the connection while the till stood idle is only found out here,
        // before anything of the transaction was sent: open it again and begin there.
        if (error.cause() != StoreError::Cause::ConnectionLost)
            throw;
        reopen();
        execute("BEGIN");
    }
    inTransaction_ = true;
}

void PgSession::commit() {
    // Whatever the answer, the transaction is over: committed, or gone with the connection.
    inTransaction_ = false;
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK)
        throw StoreError("the connection to the server was lost before the commit",
                         StoreError::Cause::ConnectionLost);
    const Result result(PQexec(connection_, "COMMIT"), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail(result.get(), "cannot commit");
    // A transaction that met an error answers COMMIT with ROLLBACK: nothing was stored.
    if (qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        throw StoreError("the transaction was rolled back", StoreError::Cause::Other);
}

void PgSession::rollback() {
    inTransaction_ = false;
    if (connection_ && PQstatus(connection_) == CONNECTION_OK)
        execute("ROLLBACK");
}

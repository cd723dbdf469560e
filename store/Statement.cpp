/*
 * Runs one statement on either engine behind one interface. On a file it borrows a prepared
 * statement from the connection's cache and steps it. On a server it keeps the SQL and its values
 * as text, and fetches every row in one call the first time next() or run() needs them. Binding
 * again on a server drops the fetched rows, so the next step runs the statement anew with the new
 * values. Server values come back as the file would give them.
 */
#include "store/Statement.h"

#include "store/Database.h"
#include "store/PgSession.h"
#include "store/Sqlite.h"
#include "store/StatementCache.h"
#include "store/StoreError.h"

#include <cstring>
#include <libpq-fe.h>

// On a server nothing is prepared here; the SQL is only kept and sent on the first run. On a file
// the lease's kept is null when another Statement already holds the cached one for this SQL.
Statement::Statement(Database& db, const char* sql) : db_(db) {
    if (db.server()) {
        sql_ = sql;
        return;
    }
    const StatementCache::Lease lease = db.statements().take(db.handle(), sql);
    stmt_ = lease.statement;
    kept_ = lease.kept;
}

// Frees the server's rows, or hands the statement back to the cache, which resets it and clears
// its values or, if it was prepared apart, finalizes it.
Statement::~Statement() {
    if (db_.server()) {
        dropServerRows();
        return;
    }
    db_.statements().giveBack({stmt_, kept_});
}

namespace {
// Type numbers from the server's catalog (pg_type.dat).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

// A value as the file would give it: whole numbers as integers, other numbers as doubles, the
// rest as text.
QVariant serverValue(const PGresult* rows, int row, int column) {
    // NULL comes back as a null QVariant whatever the column's type.
    if (PQgetisnull(rows, row, column))
        return {};
    const char* text = PQgetvalue(rows, row, column);
    switch (PQftype(rows, column)) {
    case kBool:
        // Booleans arrive as 't' or 'f' and become 1 or 0, as integers like the file's.
        return qint64(text[0] == 't');
    case kInt2:
    case kInt4:
    case kInt8:
        return QByteArray(text).toLongLong();
    case kNumeric:
        // A numeric keeps its scale in the text: "1250" becomes the integer 1250, "12.50" the
        // double 12.5.
        if (!std::strchr(text, '.'))
            return QByteArray(text).toLongLong();
        return QByteArray(text).toDouble();
    case kFloat4:
    case kFloat8:
        return QByteArray(text).toDouble();
    // Any other type comes back as the server's text.
    default:
        return QString::fromUtf8(text, PQgetlength(rows, row, column));
    }
}

// Turns a failed bind on the file into a StoreError carrying SQLite's code.
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK)
        throw StoreError(std::string("cannot bind value: ") + sqlite3_errmsg(db), rc);
}
} // namespace

void Statement::dropServerRows() {
    if (rows_)
        PQclear(rows_);
    rows_ = nullptr;
    row_ = -1;
}

Statement& Statement::bindServer(int index, QByteArray value) {
    // Positions start at 1. Binding 3 first grows values_ to three entries; the first two stay
    // null and are sent as NULL until bound.
    if (index < 1)
        throw StoreError("cannot bind value: no parameter " + std::to_string(index));
    // Fetched rows belong to the old values, so they go and the next next() or run() runs the
    // statement again.
    dropServerRows();
    if (values_.size() < std::size_t(index))
        values_.resize(index);
    values_[index - 1] = std::move(value);
    return *this;
}

void Statement::runOnServer() {
    if (!rows_) {
        // Every row arrives in this one call; row_ at -1 puts the cursor before the first.
        rows_ = db_.server()->run(sql_.c_str(), values_);
        row_ = -1;
    }
}

Statement& Statement::bind(int index, const QString& value) {
    // A null QString gives a null QByteArray, which values_ takes as NULL, so it is sent as empty
    // text instead.
    if (db_.server())
        return bindServer(index, value.toUtf8().isNull() ? QByteArray("") : value.toUtf8());
    const QByteArray utf8 = value.toUtf8();
    check(db_.handle(),
          sqlite3_bind_text(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    if (db_.server())
        return bindServer(index, QByteArray::number(value));
    check(db_.handle(), sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    // 17 digits bring back the very same double; the server refuses what is not finite, as an
    // amount should be.
    if (db_.server())
        return bindServer(index, QByteArray::number(value, 'g', 17));
    check(db_.handle(), sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    if (value.isNull()) {
        if (db_.server())
            return bindServer(index, QByteArray());
        check(db_.handle(), sqlite3_bind_null(stmt_, index));
        return *this;
    }
    // Booleans and integer kinds bind as 64-bit integers, doubles as doubles, and anything else as
    // its string form.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
        return bind(index, value.toDouble());
    default:
        return bind(index, value.toString());
    }
}

bool Statement::next() {
    if (db_.server()) {
        runOnServer();
        // Each call after the first only moves row_ until it reaches the number of fetched rows.
        if (row_ + 1 >= PQntuples(rows_))
            return false;
        ++row_;
        return true;
    }
    // Stepping past the last row returns false without a reset; the reset comes with run() or when
    // the statement goes back to the cache.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw StoreError(std::string("statement failed: ") + sqlite3_errmsg(db_.handle()), rc);
}

void Statement::run() {
    if (db_.server()) {
        // Dropping first makes a run after rows were read execute again; dropping after leaves no
        // rows held.
        dropServerRows();
        runOnServer();
        dropServerRows();
        return;
    }
    // Steps through any rows the statement gives, so an error still throws, then resets it so it
    // can be bound and run again.
    while (next()) {
    }
    sqlite3_reset(stmt_);
}

int Statement::changes() const {
    if (db_.server())
        return db_.server()->changes();
    return sqlite3_changes(db_.handle());
}

int Statement::columnCount() const {
    if (db_.server())
        return rows_ ? PQnfields(rows_) : 0;
    return sqlite3_column_count(stmt_);
}

QString Statement::text(int column) const {
    if (db_.server())
        return PQgetisnull(rows_, row_, column)
                   ? QString()
                   : QString::fromUtf8(PQgetvalue(rows_, row_, column),
                                       PQgetlength(rows_, row_, column));
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

qint64 Statement::integer(int column) const {
    if (db_.server())
        return value(column).toLongLong();
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    if (db_.server())
        return value(column).toDouble();
    return sqlite3_column_double(stmt_, column);
}

bool Statement::isNull(int column) const {
    if (db_.server())
        return PQgetisnull(rows_, row_, column);
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const {
    if (db_.server())
        return serverValue(rows_, row_, column);
    // The storage class of this row's value picks the kind, so one column can give different kinds
    // row by row; anything else, blobs included, comes back as text.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_NULL:
        return {};
    default:
        return text(column);
    }
}

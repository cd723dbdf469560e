#include "store/Statement.h"

#include "store/Database.h"
#include "store/Sqlite.h"
#include "store/StatementCache.h"
#include "store/StoreError.h"

Statement::Statement(Database& db, const char* sql) : db_(db) {
    const StatementCache::Lease lease = db.statements().take(db.handle(), sql);
    stmt_ = lease.statement;
    kept_ = lease.kept;
}

Statement::~Statement() {
    db_.statements().giveBack({stmt_, kept_});
}

namespace {
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK)
        throw StoreError(std::string("cannot bind value: ") + sqlite3_errmsg(db), rc);
}
} // namespace

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    check(db_.handle(),
          sqlite3_bind_text(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    check(db_.handle(), sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(db_.handle(), sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    if (value.isNull()) {
        check(db_.handle(), sqlite3_bind_null(stmt_, index));
        return *this;
    }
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
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw StoreError(std::string("statement failed: ") + sqlite3_errmsg(db_.handle()), rc);
}

void Statement::run() {
    while (next()) {
    }
    sqlite3_reset(stmt_);
}

int Statement::changes() const {
    return sqlite3_changes(db_.handle());
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const {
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

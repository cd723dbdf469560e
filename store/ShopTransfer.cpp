/*
 * Copies a whole SQLite shop file into an empty PostgreSQL database within one server transaction,
 * and checks the result before committing. copy reads the file under one snapshot, checks its
 * schema version, builds the server schema up to that version and matches every server table,
 * column by column, with the file's. Each table is emptied of seed rows, stripped of its loose
 * indexes, filled with COPY FROM STDIN in text format, and re-indexed; identity sequences then
 * move past the copied values. Every table is then read back with COPY TO STDOUT in the file's key
 * order and compared by rows, counts and sums of amounts; any difference throws Refused before the
 * commit.
 */
#include "store/ShopTransfer.h"

#include "store/Database.h"
#include "store/Migrations.h"
#include "store/PgSession.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/Sqlite.h"
#include "store/Statement.h"
#include "store/Transaction.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <memory>

namespace {

using shoptransfer::Refusal;
using shoptransfer::Refused;

// What a server column holds, as far as the copy is concerned.
enum class Kind { Text, Integer, Amount };

// One column of a matched table: the name as the file spells it, the kind taken from the server's
// type, and notNull and identity taken from the server's catalogue.
struct Column {
    QByteArray name; // as the file spells it
    Kind kind = Kind::Text;
    bool notNull = false;
    bool identity = false;
};

// key is empty when the file's table has no primary key; keyOrder then orders by the constant 1.
struct Table {
    QByteArray name; // as the file spells it
    std::vector<Column> columns;
    std::vector<int> key; // positions in `columns`, in the order of the file's primary key
};

// Rows go to the server in batches of about this many bytes.
constexpr qsizetype kCopyBatch = 1 << 20;
// Doubles hold every whole number up to 2^53 exactly.
constexpr qint64 kExactInDouble = qint64(1) << 53;

// Refused carries both the kind of refusal and the message shown.
[[noreturn]] void refuse(Refusal reason, const QString& what) {
    throw Refused(reason, what.toStdString());
}

// ---- The file: one read snapshot, statements of our own on its connection.

class FileQuery {
public:
    // Statements are prepared straight on the file's connection handle, so they run inside the
    // transaction that ReadSnapshot began.
    FileQuery(Database& file, const QByteArray& sql) : db_(file.handle()) {
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK) {
            // The error text is copied first, then any half-made statement is finalized;
            // finalizing a null statement does nothing.
            const std::string message = std::string("cannot read the file: ") + sqlite3_errmsg(db_);
            sqlite3_finalize(stmt_);
            throw StoreError(message);
        }
    }
    ~FileQuery() { sqlite3_finalize(stmt_); }
    FileQuery(const FileQuery&) = delete;
    FileQuery& operator=(const FileQuery&) = delete;

    bool next() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Any other step result is thrown with its result code.
        throw StoreError(std::string("cannot read the file: ") + sqlite3_errmsg(db_), rc);
    }
    sqlite3_stmt* get() const { return stmt_; }
    QByteArray text(int column) const {
        // sqlite3_column_bytes is called after sqlite3_column_text, so it gives the length of the
        // UTF-8 text just read.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Every statement of the copy reads the file as it stood when the first one began.
class ReadSnapshot {
public:
    // SQLite's plain BEGIN is deferred: the snapshot is taken by the first read and lasts until
    // the ROLLBACK in the destructor. Rows other connections commit meanwhile are not seen. Since
    // nothing is written, the rollback discards nothing.
    explicit ReadSnapshot(Database& file) : file_(file) { file_.execute("BEGIN"); }
    ~ReadSnapshot() {
        // A failure here is swallowed, because a destructor that throws while an exception unwinds
        // ends the program.
        try {
            file_.execute("ROLLBACK");
        } catch (...) {
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& file_;
};

// ---- The tables: the server's schema says what each column holds; the file must match it.

QHash<QByteArray, QByteArray> fileTableNames(Database& file) {
    // SQLite's own tables, whose names start with "sqlite_", are left out. The ESCAPE makes the
    // underscore literal instead of a LIKE wildcard.
    FileQuery query(file, "SELECT name FROM sqlite_master WHERE type = 'table'"
                          " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    QHash<QByteArray, QByteArray> names;
    // Keyed by lower-case name to meet the server's lower-case catalogue names; the value keeps
    // the file's spelling for use in statements.
    while (query.next())
        names.insert(query.text(0).toLower(), query.text(0));
    return names;
}

// The file's columns of `table` by lower-case name: their spelling and place in the primary key.
std::map<QByteArray, std::pair<QByteArray, int>> fileColumns(Database& file,
                                                             const QByteArray& table) {
    // In table_info, field 1 is the column's name and field 5 is its 1-based place in the primary
    // key, or 0 for a column outside the key.
    FileQuery query(file, "PRAGMA table_info(\"" + table + "\")");
    std::map<QByteArray, std::pair<QByteArray, int>> columns;
    while (query.next())
        columns[query.text(1).toLower()] = {query.text(1), int(sqlite3_column_int(query.get(), 5))};
    return columns;
}

// Only these four server types are copied: bigint as whole numbers, double precision as amounts,
// and text or citext as text. Any other type refuses the whole copy.
Kind kindOf(const QString& serverType, const QString& where) {
    if (serverType == QLatin1String("bigint"))
        return Kind::Integer;
    if (serverType == QLatin1String("double precision"))
        return Kind::Amount;
    if (serverType == QLatin1String("text") || serverType == QLatin1String("citext"))
        return Kind::Text;
    refuse(Refusal::Mismatch,
           QStringLiteral("the server's column %1 has a type this program does not copy (%2)")
               .arg(where, serverType));
}

struct ServerColumn {
    QByteArray name;
    QString type;
    bool notNull = false;
    bool identity = false;
};

// The server's tables in the order the schema made them, each with its columns in order.
std::vector<std::pair<QByteArray, std::vector<ServerColumn>>> serverTables(Database& server) {
    // Lists the columns of ordinary tables in the current schema, leaving out system columns
    // (attnum 0 or less) and dropped ones. They are ordered by table oid, which follows creation
    // order, and then by column number.
    Statement catalog(server, "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod),"
                              " a.attnotnull, a.attidentity <> ''"
                              " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                              " JOIN pg_attribute a ON a.attrelid = c.oid"
                              " WHERE n.nspname = current_schema() AND c.relkind = 'r'"
                              " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.oid, a.attnum");
    std::vector<std::pair<QByteArray, std::vector<ServerColumn>>> tables;
    while (catalog.next()) {
        const QByteArray table = catalog.text(0).toUtf8().toLower();
        // Rows arrive grouped by table, so a change of name starts a new entry.
        if (tables.empty() || tables.back().first != table)
            tables.push_back({table, {}});
        tables.back().second.push_back({catalog.text(1).toUtf8().toLower(), catalog.text(2),
                                        catalog.integer(3) != 0, catalog.integer(4) != 0});
    }
    return tables;
}

// The server's tables matched with the file's. Every table but the schema version must be in
// the file with the very same columns, and the file may hold no table the server lacks: a row
// with nowhere to go would be lost.
std::vector<Table> matchTables(Database& file, Database& server) {
    QHash<QByteArray, QByteArray> fileNames = fileTableNames(file);
    std::vector<Table> tables;
    for (const auto& [serverName, serverColumns] : serverTables(server)) {
        // The version table is skipped, because setVersion has already written the server's copy
        // of it.
        if (serverName == "tblschemaversion")
            continue;
        if (!fileNames.contains(serverName))
            refuse(Refusal::Mismatch,
                   QStringLiteral("the file has no table %1").arg(QString::fromUtf8(serverName)));
        // take removes the name, so any name still left after the loop is a file table the server
        // lacks.
        Table table{fileNames.take(serverName), {}, {}};
        const auto columns = fileColumns(file, table.name);
        std::vector<std::pair<int, int>> keyParts; // place in the key, column
        for (const ServerColumn& serverColumn : serverColumns) {
            const QString where = QString::fromUtf8(table.name + '.' + serverColumn.name);
            const auto found = columns.find(serverColumn.name);
            if (found == columns.end())
                refuse(Refusal::Mismatch, QStringLiteral("the file has no column %1").arg(where));
            // A positive place marks a key column. For example, a key (Till, ZNo) gives places 1
            // and 2, whatever order the server lists the columns in.
            if (found->second.second > 0)
                keyParts.push_back({found->second.second, int(table.columns.size())});
            table.columns.push_back({found->second.first, kindOf(serverColumn.type, where),
                                     serverColumn.notNull, serverColumn.identity});
        }
        // Every server column was found in the file, so a larger count on the file's side means
        // the file has extra columns.
        if (table.columns.size() != columns.size())
            refuse(Refusal::Mismatch,
                   QStringLiteral("the file's table %1 has columns the server's lacks")
                       .arg(QString::fromUtf8(table.name)));
        // Sorting the (place, column) pairs puts the key columns in the order of the file's key.
        std::sort(keyParts.begin(), keyParts.end());
        for (const auto& part : keyParts)
            table.key.push_back(part.second);
        tables.push_back(std::move(table));
    }
    if (!fileNames.isEmpty())
        refuse(Refusal::Mismatch, QStringLiteral("the server's schema has no table %1 of the file")
                                      .arg(QString::fromUtf8(fileNames.begin().value())));
    return tables;
}

// Columns come in the server's order; both the copy in and the read-back use this list, so fields
// line up by position.
QByteArray columnList(const Table& table) {
    QByteArray list;
    for (const Column& column : table.columns)
        list += (list.isEmpty() ? "" : ", ") + column.name;
    return list;
}

// The same order on both engines, byte by byte for text: the file's keys are unique that way.
QByteArray keyOrder(const Table& table, bool onServer) {
    QByteArray order;
    for (int i : table.key) {
        const Column& column = table.columns[i];
        order += order.isEmpty() ? "" : ", ";
        order += column.name;
        if (column.kind == Kind::Text)
            order += onServer ? "::text COLLATE \"C\"" : " COLLATE BINARY";
    }
    return order.isEmpty() ? QByteArray("1") : order;
}

QString shortText(const QByteArray& text) {
    constexpr int kShown = 40;
    const QString shown = QString::fromUtf8(text.left(kShown));
    // A text longer than 40 bytes shows its first 40 followed by an ellipsis.
    return QLatin1Char('"') + shown + (text.size() > kShown ? QStringLiteral("…\"") : "\"");
}

// "tblBills, the row with BillNo 17" for the file's current row.
// A value of the file's current row as a message shows it: numbers bare, texts quoted.
QString shownValue(const FileQuery& row, int i) {
    // Numbers are shown in SQLite's own text form; texts and blobs are quoted and shortened.
    switch (sqlite3_column_type(row.get(), i)) {
    case SQLITE_NULL:
        return QStringLiteral("(empty)");
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return QString::fromUtf8(row.text(i));
    default:
        return shortText(row.text(i));
    }
}

// For example, a key of ShiftNo 3 gives "tblShifts, the row with ShiftNo 3". A key of two or more
// columns is joined with " and ".
QString rowName(const Table& table, const FileQuery& row) {
    QStringList parts;
    for (int i : table.key)
        parts.append(QString::fromUtf8(table.columns[i].name) + QLatin1Char(' ') +
                     shownValue(row, i));
    return QStringLiteral("%1, the row with %2")
        .arg(QString::fromUtf8(table.name), parts.join(QStringLiteral(" and ")));
}

// ---- Copying: libpq's COPY, text format.

void appendEscaped(QByteArray& out, const char* data, int size) {
    // COPY's text format ends a field at a tab and a row at a newline, and reads a backslash as an
    // escape, so these four become backslash sequences. A literal backslash must be doubled so
    // that it never reads as \N, the null marker.
    for (const char* c = data; c < data + size; ++c) {
        switch (*c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += *c;
        }
    }
}

template <typename Number> void appendNumber(QByteArray& out, Number value) {
    char buffer[32];
    // The shortest text that reads back as the very same double.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
}

// Appends the file's value in the server's terms; or says why the server's column cannot take
// it, appending nothing.
const char* appendValue(QByteArray& out, sqlite3_stmt* row, int i, const Column& column) {
    const int type = sqlite3_column_type(row, i);
    if (type == SQLITE_NULL) {
        // An empty file value is refused by a NOT NULL server column; otherwise it is sent as \N.
        if (column.notNull)
            return "the server's column does not take";
        out += "\\N";
        return nullptr;
    }
    switch (column.kind) {
    case Kind::Integer:
        // SQLite keeps a type per value, so a REAL or TEXT value in an integer column is refused
        // rather than converted.
        if (type != SQLITE_INTEGER)
            return "is not a whole number";
        appendNumber(out, sqlite3_column_int64(row, i));
        return nullptr;
    case Kind::Amount:
        if (type == SQLITE_INTEGER) {
            const qint64 value = sqlite3_column_int64(row, i);
            // Beyond 2^53 a double cannot hold every whole number; 2^53 + 1, for example, would
            // arrive as 2^53.
            if (value > kExactInDouble || value < -kExactInDouble)
                return "is too large to be kept exactly as an amount";
            appendNumber(out, double(value));
            return nullptr;
        }
        if (type != SQLITE_FLOAT)
            return "is not an amount";
        if (!std::isfinite(sqlite3_column_double(row, i)))
            return "is not a finite amount";
        appendNumber(out, sqlite3_column_double(row, i));
        return nullptr;
    case Kind::Text: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
        const int size = sqlite3_column_bytes(row, i);
        // Server text must be valid UTF-8 and can hold no zero byte, so either one refuses the row
        // here instead of failing inside the COPY.
        if (!QByteArrayView(data, size).isValidUtf8() || std::memchr(data, 0, size))
            return "is not valid text";
        appendEscaped(out, data, size);
        return nullptr;
    }
    }
    return nullptr;
}

// The server's answer to the end of a COPY or anything after it. Throws StoreError.
void finishCommand(PGconn* connection, const QByteArray& what) {
    // PQgetResult is read until it gives null, because the connection takes no new command before
    // that. Every result is drained even after a failure, and only the first error is kept.
    bool failed = false;
    QString reason;
    while (PGresult* result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failed) {
            failed = true;
            reason = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        }
        PQclear(result);
    }
    if (failed)
        throw StoreError(QStringLiteral("the server refused %1: %2")
                             .arg(QString::fromUtf8(what), reason)
                             .toStdString());
}

// expected is PGRES_COPY_IN or PGRES_COPY_OUT. Any other status, including an error, throws with
// the server's message once the result is cleared.
void startCopy(PGconn* connection, const QByteArray& sql, ExecStatusType expected) {
    PGresult* result = PQexec(connection, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    const QString reason = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (status != expected)
        throw StoreError(("the server refused " + sql + ": ").toStdString() + reason.toStdString());
}

// A COPY FROM STDIN under way; ended with an error unless finished, so the connection can roll
// the transaction back.
class CopyIn {
public:
    CopyIn(PGconn* connection, const Table& table) : connection_(connection), table_(table) {
        startCopy(connection_, "COPY " + table.name + " (" + columnList(table) + ") FROM STDIN",
                  PGRES_COPY_IN);
        // open_ is set only after the COPY has started, so the destructor never ends a COPY that
        // never began.
        open_ = true;
    }
    ~CopyIn() {
        if (!open_)
            return;
        // Ending the COPY with an error message makes the server abort it. That fails the server
        // transaction, so the rows already sent are discarded with it.
        PQputCopyEnd(connection_, "the copy was stopped");
        while (PGresult* result = PQgetResult(connection_))
            PQclear(result);
    }
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    void send(QByteArray& rows) {
        // PQputCopyData returns 1 once the data is queued; the batch is then emptied for the next
        // rows.
        if (PQputCopyData(connection_, rows.constData(), int(rows.size())) != 1)
            throw StoreError(std::string("the connection to the server failed: ") +
                             PQerrorMessage(connection_));
        rows.clear();
    }
    void finish() {
        // open_ is cleared first, so that if finish throws, the destructor does not end the COPY a
        // second time.
        open_ = false;
        if (PQputCopyEnd(connection_, nullptr) != 1)
            throw StoreError(std::string("the connection to the server failed: ") +
                             PQerrorMessage(connection_));
        // The server's verdict on the rows, such as a clash of keys, arrives only after the end
        // and is read here.
        finishCommand(connection_, "the rows of " + table_.name);
    }

private:
    PGconn* connection_;
    const Table& table_;
    bool open_ = false;
};

qint64 copyTable(Database& file, PGconn* connection, const Table& table) {
    // No ORDER BY: the order of the copy does not matter, because checkTable reads both sides in
    // key order.
    FileQuery rows(file, "SELECT " + columnList(table) + " FROM " + table.name);
    CopyIn copy(connection, table);
    QByteArray batch;
    // A batch is sent only after the row that fills it, so the extra 4096 bytes let a row reach
    // past the limit without the buffer growing.
    batch.reserve(kCopyBatch + 4096);
    qint64 count = 0;
    while (rows.next()) {
        for (int i = 0; i < int(table.columns.size()); ++i) {
            if (i > 0)
                batch += '\t';
            // The first unfit value refuses the whole copy, for example "tblBills, the row with
            // BillNo 17: SubTotal holds "abc", which is not an amount."
            if (const char* unfit = appendValue(batch, rows.get(), i, table.columns[i]))
                refuse(Refusal::UnfitValue,
                       QStringLiteral("%1: %2 %3, which %4.")
                           .arg(rowName(table, rows), QString::fromUtf8(table.columns[i].name),
                                sqlite3_column_type(rows.get(), i) == SQLITE_NULL
                                    ? QStringLiteral("is empty")
                                    : QStringLiteral("holds ") + shownValue(rows, i),
                                QString::fromUtf8(unfit)));
        }
        batch += '\n';
        ++count;
        // Sending about 1 MiB at a time keeps the number of writes small for tables with many
        // rows.
        if (batch.size() >= kCopyBatch)
            copy.send(batch);
    }
    if (!batch.isEmpty())
        copy.send(batch);
    copy.finish();
    return count;
}

// ---- Checking: the server's rows read back in the file's order and compared one by one.

// A COPY TO STDOUT under way, one row at a time; drained if left early.
class CopyOut {
public:
    CopyOut(PGconn* connection, const QByteArray& sql) : connection_(connection) {
        startCopy(connection_, sql, PGRES_COPY_OUT);
        open_ = true;
    }
    // The destructor reads any rows left so the connection leaves the COPY state. It then drains
    // every result so that a rollback can run on the connection.
    ~CopyOut() {
        try {
            while (open_ && next()) {
            }
        } catch (...) {
            // The transaction is rolled back after this; what it said no longer matters.
        }
        clear();
        while (PGresult* result = PQgetResult(connection_))
            PQclear(result);
    }
    CopyOut(const CopyOut&) = delete;
    CopyOut& operator=(const CopyOut&) = delete;

    // The next row's fields, unescaped; null for \N. False after the last row.
    bool next() {
        clear();
        if (!open_)
            return false;
        // With the last argument 0 the call waits for a row. It returns the row's byte count
        // including the trailing newline, -1 at the end, and less than -1 on an error.
        const int size = PQgetCopyData(connection_, &line_, 0);
        if (size == -1) {
            open_ = false;
            finishCommand(connection_, "to read back what it stored");
            return false;
        }
        if (size < 0)
            throw StoreError(std::string("the connection to the server failed: ") +
                             PQerrorMessage(connection_));
        split(line_, size - 1); // without the line's end
        return true;
    }
    const std::vector<QByteArray>& fields() const { return fields_; }

private:
    void clear() {
        if (line_)
            PQfreemem(line_);
        line_ = nullptr;
    }
    void split(const char* line, int size) {
        fields_.clear();
        QByteArray field;
        bool isNull = false;
        for (int i = 0; i <= size; ++i) {
            if (i == size || line[i] == '\t') {
                // A \N field becomes a null array and an empty field an empty, non-null one, so
                // sameValue can tell them apart.
                fields_.push_back(isNull ? QByteArray() : field.isNull() ? QByteArray("") : field);
                field = QByteArray();
                isNull = false;
                continue;
            }
            // A backslash that is the line's last byte is kept as it is.
            if (line[i] != '\\' || i + 1 == size) {
                field += line[i];
                continue;
            }
            const char escaped = line[++i];
            static const char kFrom[] = "bfnrtv";
            static const char kTo[] = "\b\f\n\r\t\v";
            if (escaped == 'N')
                isNull = true;
            else if (const char* found = std::strchr(kFrom, escaped); found && escaped)
                field += kTo[found - kFrom];
            else
                field += escaped;
        }
    }

    PGconn* connection_;
    char* line_ = nullptr;
    bool open_ = false;
    std::vector<QByteArray> fields_;
};

template <typename Number> bool parse(const QByteArray& text, Number& value) {
    const char* end = text.constData() + text.size();
    const auto parsed = std::from_chars(text.constData(), end, value);
    // Parsing succeeds only if the whole text is consumed, so "12x" fails.
    return parsed.ec == std::errc() && parsed.ptr == end;
}

// Whether the server's field holds the file's value.
bool sameValue(sqlite3_stmt* row, int i, const Column& column, const QByteArray& stored,
               double& amount) {
    const bool fileNull = sqlite3_column_type(row, i) == SQLITE_NULL;
    // A null on either side matches only a null on the other. amount is set to 0 so that a null
    // adds nothing to the server's sum.
    if (fileNull || stored.isNull()) {
        amount = 0;
        return fileNull && stored.isNull();
    }
    switch (column.kind) {
    case Kind::Integer: {
        qint64 value = 0;
        return parse(stored, value) && value == sqlite3_column_int64(row, i);
    }
    case Kind::Amount:
        // Amounts are compared exactly, with no tolerance; the parsed value also feeds the
        // server's running sum.
        return parse(stored, amount) && amount == sqlite3_column_double(row, i);
    case Kind::Text:
        return stored == QByteArrayView(sqlite3_column_text(row, i), sqlite3_column_bytes(row, i));
    }
    return false;
}

qint64 checkTable(Database& file, PGconn* connection, const Table& table) {
    const QByteArray columns = columnList(table);
    // Both sides are ordered by the same key, so the nth row read from each stands for the same
    // row.
    FileQuery fileRows(file, "SELECT " + columns + " FROM " + table.name + " ORDER BY " +
                                 keyOrder(table, false));
    CopyOut serverRows(connection, "COPY (SELECT " + columns + " FROM " + table.name +
                                       " ORDER BY " + keyOrder(table, true) + ") TO STDOUT");
    // The money columns summed on either side, row by row in the same order.
    std::vector<double> fileSums(table.columns.size()), serverSums(table.columns.size());
    QString firstDifference;
    qint64 fileCount = 0, serverCount = 0;
    // One row is read from each side per turn. Once either side runs out, the rest of the other
    // side is only counted.
    for (;;) {
        const bool inFile = fileRows.next();
        const bool onServer = serverRows.next();
        fileCount += inFile;
        serverCount += onServer;
        if (!inFile || !onServer) {
            while (inFile && fileRows.next())
                ++fileCount;
            while (onServer && serverRows.next())
                ++serverCount;
            break;
        }
        const std::vector<QByteArray>& fields = serverRows.fields();
        for (int i = 0; i < int(table.columns.size()); ++i) {
            const Column& column = table.columns[i];
            double amount = 0;
            const bool same =
                i < int(fields.size()) && sameValue(fileRows.get(), i, column, fields[i], amount);
            if (column.kind == Kind::Amount) {
                // sqlite3_column_double gives 0 for a null, matching the 0 that sameValue leaves
                // for a null server field.
                fileSums[i] += sqlite3_column_double(fileRows.get(), i);
                serverSums[i] += amount;
            }
            // Only the first difference is kept for the message. Comparing goes on, so the counts
            // and sums cover every row.
            if (!same && firstDifference.isEmpty())
                firstDifference =
                    QStringLiteral("%1 differs in %2")
                        .arg(rowName(table, fileRows), QString::fromUtf8(column.name));
        }
    }
    const QString name = QString::fromUtf8(table.name);
    // Refusals are reported from the broadest down: first row counts, then sums, then the first
    // differing field.
    if (fileCount != serverCount)
        refuse(Refusal::Mismatch, QStringLiteral("%1 has %2 rows in the file but %3 on the server")
                                      .arg(name)
                                      .arg(fileCount)
                                      .arg(serverCount));
    for (int i = 0; i < int(table.columns.size()); ++i) {
        if (fileSums[i] != serverSums[i])
            refuse(Refusal::Mismatch,
                   QStringLiteral("the sum of %1.%2 is %3 in the file but %4 on the server")
                       .arg(name, QString::fromUtf8(table.columns[i].name))
                       .arg(fileSums[i], 0, 'g', 17)
                       .arg(serverSums[i], 0, 'g', 17));
    }
    if (!firstDifference.isEmpty())
        refuse(Refusal::Mismatch, firstDifference + QStringLiteral(" on the server"));
    return fileCount;
}

void checkVersion(int version) {
    // Only a file at exactly this program's newest version is copied; an older or newer one is
    // refused with its own reason.
    const int newest = migrations::newestVersion();
    if (version < newest)
        refuse(Refusal::FileTooOld,
               QStringLiteral("the shop file's format is version %1, older than this program's "
                              "%2. Start the Quillmere till on the file once (it brings the file "
                              "up to date), close it, and copy it then.")
                   .arg(version)
                   .arg(newest));
    if (version > newest)
        refuse(Refusal::FileTooNew,
               QStringLiteral("the shop file's format is version %1, newer than this program's "
                              "%2: it was made by a newer Quillmere, whose tools must copy it.")
                   .arg(version)
                   .arg(newest));
}

// The table's indexes that no constraint rests on, as statements that make them again.
std::vector<std::pair<QByteArray, QByteArray>> looseIndexes(Database& server, const Table& table) {
    // Indexes behind a constraint, such as a primary key, are kept, since dropping them would mean
    // dropping the constraint. The rest are returned with the statement pg_get_indexdef gives to
    // make them again. An index made by CREATE UNIQUE INDEX has no constraint, so it is among
    // them; making it again after the copy still checks the copied rows for duplicates.
    Statement query(server, "SELECT c.relname, pg_get_indexdef(i.indexrelid) FROM pg_index i"
                            " JOIN pg_class c ON c.oid = i.indexrelid"
                            " WHERE i.indrelid = to_regclass(?) AND NOT EXISTS"
                            " (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)");
    query.bind(1, QString::fromUtf8(table.name.toLower()));
    std::vector<std::pair<QByteArray, QByteArray>> indexes;
    while (query.next())
        indexes.push_back({query.text(0).toUtf8(), query.text(1).toUtf8()});
    return indexes;
}

// Identity columns go on after the highest number copied, as the file's row numbers do.
void continueIdentities(Database& server, const std::vector<Table>& tables) {
    for (const Table& table : tables) {
        for (const Column& column : table.columns) {
            if (!column.identity)
                continue;
            // setval with false makes the next value exactly MAX + 1, or 1 for an empty table. For
            // example, if the highest ID copied is 250, the next insert gets 251.
            Statement query(server,
                            ("SELECT setval(pg_get_serial_sequence('" + table.name.toLower() +
                             "', '" + column.name.toLower() + "'), COALESCE(MAX(" + column.name +
                             "), 0) + 1, false) FROM " + table.name)
                                .constData());
            // Stepping runs the SELECT; its result is not needed.
            query.next();
        }
    }
}

} // namespace

namespace shoptransfer {

Summary copy(Database& file, Database& server, const BeforeCheck& beforeCheck) {
    Summary summary;
    // The snapshot is held for the whole copy, so the rows copied and the rows checked afterwards
    // are the same rows.
    const ReadSnapshot snapshot(file);
    summary.version = migrations::fileVersion(file);
    checkVersion(summary.version);
    schema::verify(file);

    // Nothing on the server is committed until every check below has passed.
    Transaction transaction(server);
    // Room to sort a big shop's bills in memory while their indexes are made.
    server.execute("SET LOCAL maintenance_work_mem = '256MB'");
    if (!serverschema::isEmpty(server))
        refuse(Refusal::TargetNotEmpty, QStringLiteral("the server's database is not empty"));
    serverschema::create(server);
    // The server schema is built from its base and the same migration steps a server goes through,
    // so it matches what those steps make.
    migrations::applySteps(server, serverschema::kFirstVersion);
    // The file's version is written now and read back again after beforeCheck has run.
    serverschema::setVersion(server, summary.version);
    const std::vector<Table> tables = matchTables(file, server);

    // The rows go in as they are: derived rows (the bill counts) are copied, not made again, and
    // the seed rows of a fresh schema give way to the file's.
    PGconn* connection = server.server()->handle();
    for (const Table& table : tables) {
        // User triggers are switched off while the table is emptied and filled. Without this,
        // tblShiftEntries' trigger would refuse the DELETE, and the closed-shift trigger could
        // refuse rows that are being copied.
        server.execute(("ALTER TABLE " + table.name + " DISABLE TRIGGER USER").constData());
        // This removes the seed rows the fresh schema put in, so that only the file's rows remain.
        server.execute(("DELETE FROM " + table.name).constData());
        // An index made once over all the rows is several times quicker than one kept up row
        // by row.
        const auto indexes = looseIndexes(server, table);
        for (const auto& index : indexes)
            server.execute(("DROP INDEX " + index.first).constData());
        copyTable(file, connection, table);
        for (const auto& index : indexes)
            server.execute(index.second.constData());
        server.execute(("ALTER TABLE " + table.name + " ENABLE TRIGGER USER").constData());
    }
    continueIdentities(server, tables);

    // beforeCheck runs on the server inside the same transaction, before the read-back, so the
    // checks below see whatever it changed.
    if (beforeCheck)
        beforeCheck(server);
    for (const Table& table : tables)
        summary.tables.push_back(
            {QString::fromUtf8(table.name), checkTable(file, connection, table)});
    // The version is read again, so a change made by beforeCheck is still caught before the
    // commit.
    if (serverschema::version(server) != summary.version)
        refuse(Refusal::Mismatch, QStringLiteral("the server's schema version is %1, the file's %2")
                                      .arg(serverschema::version(server))
                                      .arg(summary.version));
    transaction.commit();
    return summary;
}

} // namespace shoptransfer

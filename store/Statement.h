#pragma once

#include <QString>
#include <QVariant>
#include <string>
#include <vector>

struct sqlite3_stmt;
typedef struct pg_result PGresult;
struct CachedStatement;
class Database;

// One prepared statement with bound parameters, written once for both engines with "?"
// placeholders. The connection keeps it for the next use of the same SQL: it goes back reset,
// with nothing bound, when it goes out of scope. On a server the rows come all at once, when the
// statement first runs.
class Statement {
public:
    // Throws StoreError when `sql` does not prepare.
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position; a null QVariant binds NULL.
    Statement& bind(int index, const QVariant& value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, double value);

    // Steps once; true while a row is available.
    bool next();
    // Runs a statement that returns no rows; it can then be bound and run again.
    void run();
    // Number of rows changed by the last run().
    int changes() const;

    int columnCount() const;
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QVariant value(int column) const;
    bool isNull(int column) const;

private:
    Statement& bindServer(int index, QByteArray value);
    // Runs the statement on the server unless its rows are at hand.
    void runOnServer();
    void dropServerRows();

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    CachedStatement* kept_ = nullptr;

    // On a server: the SQL, the values as text (null: NULL), and the rows of the last run.
    std::string sql_;
    std::vector<QByteArray> values_;
    PGresult* rows_ = nullptr;
    int row_ = -1;
};

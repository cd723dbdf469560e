#pragma once

#include <QString>
#include <QVariant>

struct sqlite3_stmt;
struct CachedStatement;
class Database;

// One prepared statement with bound parameters. The connection keeps it for the next use of the
// same SQL: it goes back reset, with nothing bound, when it goes out of scope.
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
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    CachedStatement* kept_ = nullptr;
};

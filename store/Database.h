#pragma once

#include <QString>

struct sqlite3;

// The one connection to Main_Data.mdb for the whole run.
class Database {
public:
    enum class Mode { OpenExisting, CreateNew, ReadOnly };

    // Opens an existing file (never creating one; ReadOnly never writes to it) or creates a new
    // one, keyed with `key`.
    // Throws StoreError when the file is missing, unreadable, wrongly keyed or damaged.
    Database(const QString& path, const QString& key, Mode mode = Mode::OpenExisting);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

    // Runs statements that take no parameters and return no rows (schema, pragmas).
    void execute(const char* sql);
    // Switches to the durable journal settings; call after the file has been checked.
    void enableDurableWrites();

    // Ends the connection without writing to the file. A normal close moves the write-ahead
    // log into the file; a file refused at start-up keeps every byte of both.
    void closeUntouched();

private:
    void checkReadable();

    sqlite3* db_ = nullptr;
    QString path_;
    QString key_;
};

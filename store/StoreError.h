#pragma once

#include <stdexcept>
#include <string>

// Raised by the store for any database failure; windows catch it and talk to the user.
class StoreError : public std::runtime_error {
public:
    // What a till can do about a failure on a database server. Conflict: another till's
    // transaction got in the way and the same work may simply be run again. ConnectionLost: the
    // server went away; nothing of an unfinished transaction was kept, but a commit under way may
    // or may not have reached it.
    enum class Cause { Other, ServerUnreachable, LoginRefused, ConnectionLost, Conflict };

    explicit StoreError(const std::string& what, int code = 0)
        : std::runtime_error(what), code_(code) {}
    StoreError(const std::string& what, Cause cause, std::string sqlState = {})
        : std::runtime_error(what), cause_(cause), sqlState_(std::move(sqlState)) {}

    // SQLite's result code; 0 for a failure on a server.
    int code() const { return code_; }
    Cause cause() const { return cause_; }
    // The server's SQLSTATE, e.g. "23505"; empty for the file.
    const std::string& sqlState() const { return sqlState_; }

private:
    int code_ = 0;
    Cause cause_ = Cause::Other;
    std::string sqlState_;
};

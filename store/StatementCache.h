#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement a connection keeps for its SQL text; lent to one user at a time.
struct CachedStatement {
    std::string sql;
    sqlite3_stmt* statement = nullptr;
    bool lent = false;
};

// A connection's prepared statements, kept by SQL text so that each is prepared once rather than
// on every call. The least recently used go once more than `capacity` are kept, so listings
// built from many texts do not pile up. Kept statements are always reset with no values bound:
// a statement left mid-step would hold a read transaction open, which stops checkpoints and
// keeps its tables from being dropped.
class StatementCache {
public:
    static constexpr std::size_t kCapacity = 64;

    // `kept` is null for a statement prepared apart because the kept one is in use (nested use
    // of the same SQL); it is finalized when given back.
    struct Lease {
        sqlite3_stmt* statement = nullptr;
        CachedStatement* kept = nullptr;
    };

    explicit StatementCache(std::size_t capacity = kCapacity) : capacity_(capacity) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement for `sql` when it is free, else a newly prepared one.
    // Throws StoreError when `sql` does not prepare.
    Lease take(sqlite3* db, const char* sql);
    // Resets the statement and clears its values for the next use, or finalizes it.
    void giveBack(const Lease& lease);
    // Finalizes every kept statement: a connection closes only once none is left. Nothing may be
    // lent out.
    void clear();

    // How many statements have been prepared through this cache.
    int prepared() const { return prepared_; }

private:
    sqlite3_stmt* prepare(sqlite3* db, const char* sql);
    void dropUnused();

    std::size_t capacity_;
    // Most recently taken first; the map's keys view the entries' own texts.
    std::list<CachedStatement> recent_;
    std::unordered_map<std::string_view, std::list<CachedStatement>::iterator> bySql_;
    int prepared_ = 0;
};

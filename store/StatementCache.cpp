/*
 * Keeps prepared statements by SQL text in a list ordered by last use, with a map from each text
 * to its list entry. A lent statement is never shared: a second taker gets one prepared apart,
 * finalized on return. After a take of new SQL or a give-back, unlent entries beyond the capacity
 * are finalized, oldest first.
 */
#include "store/StatementCache.h"

#include "store/Sqlite.h"
#include "store/StoreError.h"

#include <QtGlobal>

StatementCache::~StatementCache() {
    clear();
}

StatementCache::Lease StatementCache::take(sqlite3* db, const char* sql) {
    const auto found = bySql_.find(std::string_view(sql));
    if (found != bySql_.end()) {
        CachedStatement& kept = *found->second;
        if (kept.lent)
            return {prepare(db, sql), nullptr};
        kept.lent = true;
        recent_.splice(recent_.begin(), recent_, found->second);
        return {kept.statement, &kept};
    }
    sqlite3_stmt* statement = prepare(db, sql);
    recent_.push_front({sql, statement, true});
    // The key views the entry's own text; list nodes never move, so the view holds until the entry
    // is erased.
    bySql_.emplace(recent_.front().sql, recent_.begin());
    dropUnused();
    return {statement, &recent_.front()};
}

void StatementCache::giveBack(const Lease& lease) {
    if (!lease.kept) {
        sqlite3_finalize(lease.statement);
        return;
    }
    sqlite3_reset(lease.statement);
    sqlite3_clear_bindings(lease.statement);
    lease.kept->lent = false;
    dropUnused();
}

void StatementCache::clear() {
    for (const CachedStatement& kept : recent_) {
        Q_ASSERT_X(!kept.lent, "StatementCache::clear", "a Statement outlives its connection");
        sqlite3_finalize(kept.statement);
    }
    bySql_.clear();
    recent_.clear();
}

sqlite3_stmt* StatementCache::prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        const std::string message = std::string("cannot prepare statement: ") + sqlite3_errmsg(db);
        const int code = sqlite3_errcode(db);
        sqlite3_finalize(statement);
        throw StoreError(message, code);
    }
    ++prepared_;
    return statement;
}

// Statements in use stay, even past the capacity; they are dropped once given back.
void StatementCache::dropUnused() {
    auto it = recent_.end();
    // Walks from the oldest end and skips lent entries: with capacity 2 and three entries whose
    // oldest is lent, the middle one goes and the loop stops at two.
    while (recent_.size() > capacity_ && it != recent_.begin()) {
        --it;
        if (it->lent)
            continue;
        sqlite3_finalize(it->statement);
        // The map entry goes first, as its key views the text erased with the list entry.
        bySql_.erase(it->sql);
        it = recent_.erase(it);
    }
}

#include "store/BillListing.h"

#include "store/Bills.h"
#include "store/Statement.h"
#include "store/StoredText.h"

#include <algorithm>
#include <limits>

namespace {

const char* condition(BillSearch search) {
    switch (search) {
    case BillSearch::All:
        break;
    case BillSearch::BillNo:
        return "BillNo = ? AND ";
    case BillSearch::Cashier:
        return "Cashier = ? AND ";
    case BillSearch::Customer:
        return "CustomerName = ? AND ";
    case BillSearch::Date:
        return "BillDate = ? AND ";
    case BillSearch::Computer:
        return "ComputerNo = ? AND ";
    case BillSearch::Package:
        return "Package = ? AND ";
    }
    return "";
}

// A bill number is matched as the number its text denotes; any other text matches no bill.
std::optional<qint64> billNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 18)
        return std::nullopt;
    for (QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return trimmed.toLongLong();
}

bool matchesNothing(const BillListing& listing) {
    return listing.search == BillSearch::BillNo && !billNumber(listing.value);
}

const char* const kListed = "tblBills";
// Deleted bills are kept aside, in a table of the same fields; only the administrator's view
// lists them, merged in BillNo order with the others.
const char* const kDeleted = "tblBillsDeleted";

QByteArray whereSql(BillSearch search, const char* table = kListed) {
    return QByteArray(" FROM ") + table + " WHERE " + condition(search);
}

// The listing's SELECT `what` over bill numbers in `range`, from every table it reads, with
// `tail` after the last; `markDeleted` adds a column that is 1 for a deleted bill. Each table's
// part binds the search value, if any, then the range's own.
QByteArray everyTable(const BillListing& listing, const QByteArray& what, const char* range,
                      const QByteArray& tail, bool markDeleted = false) {
    QByteArray sql =
        "SELECT " + what + (markDeleted ? ", 0" : "") + whereSql(listing.search) + range;
    if (listing.withDeleted)
        sql += " UNION ALL SELECT " + what + (markDeleted ? ", 1" : "") +
               whereSql(listing.search, kDeleted) + range;
    return sql + tail;
}

QByteArray keysSql(const BillListing& listing, bool downward) {
    return everyTable(listing, "BillNo", "BillNo >= ? AND BillNo <= ?",
                      QByteArray(" ORDER BY BillNo") + (downward ? " DESC" : "") +
                          " LIMIT ? OFFSET ?");
}

// A bound upper limit keeps the read on the index from its high end.
QByteArray lastKeySql(BillSearch search, const char* table = kListed) {
    return "SELECT BillNo" + whereSql(search, table) + "BillNo <= ? ORDER BY BillNo DESC LIMIT 1";
}

// Large listings are counted from the tally the database keeps; a day's bills and a bill number
// are few enough to count on their index.
QByteArray countSql(BillSearch search) {
    const char* tally = "SELECT Bills FROM tblBillTally WHERE Field = '%1' AND Value = ?";
    switch (search) {
    case BillSearch::All:
        return "SELECT Bills FROM tblBillTally WHERE Field = 'All' AND Value = ''";
    case BillSearch::Cashier:
        return QByteArray(tally).replace("%1", "Cashier");
    case BillSearch::Customer:
        return QByteArray(tally).replace("%1", "CustomerName");
    case BillSearch::Computer:
        return QByteArray(tally).replace("%1", "ComputerNo");
    case BillSearch::Package:
        return QByteArray(tally).replace("%1", "Package");
    case BillSearch::BillNo:
    case BillSearch::Date:
        break;
    }
    return "SELECT COUNT(*)" + whereSql(search) + "1 = 1";
}

// Deleted bills are few: counted on their own indexes.
QByteArray deletedCountSql(BillSearch search) {
    return "SELECT COUNT(*)" + whereSql(search, kDeleted) + "1 = 1";
}

// The count and the last bill number in one statement, so both come from the same moment.
// Positions: the search value for each count, then the value and the upper limit for each last.
QByteArray extentSql(const BillListing& listing) {
    if (!listing.withDeleted)
        return "SELECT (" + countSql(listing.search) + "), (" + lastKeySql(listing.search) + ")";
    return "SELECT (" + countSql(listing.search) + ") + (" + deletedCountSql(listing.search) +
           "), (SELECT MAX(LastKey) FROM (SELECT (" + lastKeySql(listing.search) +
           ") AS LastKey UNION ALL SELECT (" + lastKeySql(listing.search, kDeleted) +
           ") AS LastKey) AS Ends)";
}

QByteArray rowsSql(const BillListing& listing) {
    return everyTable(listing, bills::kColumns, "BillNo >= ? AND BillNo <= ?", " ORDER BY BillNo",
                      true);
}

// Binds in order of position: the search value where a part compares one, and numbers.
class Binder {
public:
    Binder(Statement& statement, const BillListing& listing)
        : statement_(statement), listing_(listing) {}

    Binder& search() {
        if (listing_.search == BillSearch::BillNo)
            statement_.bind(next_++, billNumber(listing_.value).value_or(0));
        else if (listing_.search != BillSearch::All)
            statement_.bind(next_++, listing_.value);
        return *this;
    }
    Binder& number(qint64 value) {
        statement_.bind(next_++, value);
        return *this;
    }
    // A part of the listing per table it reads: the search value, then `numbers`.
    Binder& eachTable(std::initializer_list<qint64> numbers) {
        for (int table = 0; table < (listing_.withDeleted ? 2 : 1); ++table) {
            search();
            for (const qint64 value : numbers)
                number(value);
        }
        return *this;
    }

private:
    Statement& statement_;
    const BillListing& listing_;
    int next_ = 1;
};

void appendPlan(Database& db, const QByteArray& sql, QStringList& lines) {
    Statement plan(db, ("EXPLAIN QUERY PLAN " + sql).constData());
    while (plan.next())
        lines << plan.text(3);
}

} // namespace

namespace billlisting {

Extent extent(Database& db, const BillListing& listing) {
    Extent found;
    if (matchesNothing(listing))
        return found;
    Statement query(db, extentSql(listing).constData());
    Binder(query, listing).eachTable({}).eachTable({std::numeric_limits<qint64>::max()});
    if (query.next() && !query.isNull(1)) {
        found.count = query.integer(0);
        found.lastKey = query.integer(1);
    }
    return found;
}

std::vector<qint64> keys(Database& db, const BillListing& listing, const KeyRun& run) {
    std::vector<qint64> found;
    if (matchesNothing(listing) || run.limit <= 0 || run.from > run.to)
        return found;
    Statement query(db, keysSql(listing, run.downward).constData());
    Binder(query, listing)
        .eachTable({run.from, run.to})
        .number(run.limit)
        .number(std::max<qint64>(run.skip, 0));
    found.reserve(static_cast<std::size_t>(std::min<qint64>(run.limit, 4096)));
    while (query.next())
        found.push_back(query.integer(0));
    if (run.downward)
        std::reverse(found.begin(), found.end());
    return found;
}

std::vector<BillRow> rows(Database& db, const BillListing& listing, qint64 first, qint64 last) {
    std::vector<BillRow> found;
    if (matchesNothing(listing))
        return found;
    Statement query(db, rowsSql(listing).constData());
    Binder(query, listing).eachTable({first, last});
    while (query.next()) {
        BillRow row;
        row.billNo = query.integer(0);
        row.deleted = query.integer(21) != 0;
        row.cells.reserve(21);
        row.cells << QString::number(row.billNo);
        for (int column = 1; column < 21; ++column)
            row.cells << storedText(query, column);
        found.push_back(std::move(row));
    }
    return found;
}

QStringList queryPlan(Database& db, const BillListing& listing) {
    // The extent's parts one by one: its own statement only gathers them.
    QList<QByteArray> statements = {keysSql(listing, false), keysSql(listing, true),
                                    lastKeySql(listing.search), countSql(listing.search)};
    if (listing.withDeleted)
        statements << lastKeySql(listing.search, kDeleted) << deletedCountSql(listing.search);
    statements << rowsSql(listing);
    QStringList lines;
    for (const QByteArray& sql : statements)
        appendPlan(db, sql, lines);
    return lines;
}

} // namespace billlisting

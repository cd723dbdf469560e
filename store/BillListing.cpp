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

QByteArray whereSql(BillSearch search) {
    return QByteArray(" FROM tblBills WHERE ") + condition(search);
}

QByteArray keysSql(BillSearch search, bool downward) {
    return "SELECT BillNo" + whereSql(search) + "BillNo >= ? AND BillNo <= ? ORDER BY BillNo" +
           (downward ? " DESC" : "") + " LIMIT ? OFFSET ?";
}

// A bound upper limit keeps the read on the index from its high end.
QByteArray lastKeySql(BillSearch search) {
    return "SELECT BillNo" + whereSql(search) + "BillNo <= ? ORDER BY BillNo DESC LIMIT 1";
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
    return "SELECT COUNT(*)" + whereSql(search) + "1";
}

QByteArray rowsSql(BillSearch search) {
    return QByteArray("SELECT ") + bills::kColumns + whereSql(search) +
           "BillNo >= ? AND BillNo <= ? ORDER BY BillNo";
}

// Binds the search value, if any, to the first `uses` positions; returns the next free one.
int bindSearch(Statement& statement, const BillListing& listing, int uses = 1) {
    if (listing.search == BillSearch::All)
        return 1;
    for (int position = 1; position <= uses; ++position) {
        if (listing.search == BillSearch::BillNo)
            statement.bind(position, billNumber(listing.value).value_or(0));
        else
            statement.bind(position, listing.value);
    }
    return uses + 1;
}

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
    // One statement, so the count and the last number come from the same moment.
    const QByteArray sql =
        "SELECT (" + countSql(listing.search) + "), (" + lastKeySql(listing.search) + ")";
    Statement query(db, sql.constData());
    query.bind(bindSearch(query, listing, 2), std::numeric_limits<qint64>::max());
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
    Statement query(db, keysSql(listing.search, run.downward).constData());
    const int next = bindSearch(query, listing);
    query.bind(next, run.from).bind(next + 1, run.to);
    query.bind(next + 2, run.limit).bind(next + 3, std::max<qint64>(run.skip, 0));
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
    Statement query(db, rowsSql(listing.search).constData());
    const int next = bindSearch(query, listing);
    query.bind(next, first).bind(next + 1, last);
    while (query.next()) {
        BillRow row;
        row.billNo = query.integer(0);
        row.cells.reserve(21);
        row.cells << QString::number(row.billNo);
        for (int column = 1; column < 21; ++column)
            row.cells << storedText(query, column);
        found.push_back(std::move(row));
    }
    return found;
}

QStringList queryPlan(Database& db, const BillListing& listing) {
    QStringList lines;
    for (const QByteArray& sql :
         {keysSql(listing.search, false), keysSql(listing.search, true), lastKeySql(listing.search),
          countSql(listing.search), rowsSql(listing.search)})
        appendPlan(db, sql, lines);
    return lines;
}

} // namespace billlisting

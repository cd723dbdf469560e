#include "store/BillListing.h"

#include "store/Bills.h"
#include "store/Statement.h"
#include "store/StoredText.h"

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

QByteArray keysSql(BillSearch search) {
    return QByteArray("SELECT BillNo FROM tblBills WHERE ") + condition(search) +
           "BillNo > ? ORDER BY BillNo LIMIT ?";
}

QByteArray rowsSql(BillSearch search) {
    return QByteArray("SELECT ") + bills::kColumns + " FROM tblBills WHERE " + condition(search) +
           "BillNo >= ? AND BillNo <= ? ORDER BY BillNo";
}

// Binds the search value, if any; returns the next free parameter position.
int bindSearch(Statement& statement, const BillListing& listing) {
    switch (listing.search) {
    case BillSearch::All:
        return 1;
    case BillSearch::BillNo:
        statement.bind(1, billNumber(listing.value).value_or(0));
        return 2;
    default:
        statement.bind(1, listing.value);
        return 2;
    }
}

void appendPlan(Database& db, const QByteArray& sql, QStringList& lines) {
    Statement plan(db, ("EXPLAIN QUERY PLAN " + sql).constData());
    while (plan.next())
        lines << plan.text(3);
}

} // namespace

namespace billlisting {

std::vector<qint64> keys(Database& db, const BillListing& listing, std::optional<qint64> after,
                         int limit) {
    std::vector<qint64> found;
    if (matchesNothing(listing) || limit <= 0)
        return found;
    Statement query(db, keysSql(listing.search).constData());
    const int next = bindSearch(query, listing);
    query.bind(next, after.value_or(std::numeric_limits<qint64>::min()));
    query.bind(next + 1, qint64{limit});
    found.reserve(limit);
    while (query.next())
        found.push_back(query.integer(0));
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
    appendPlan(db, keysSql(listing.search), lines);
    appendPlan(db, rowsSql(listing.search), lines);
    return lines;
}

} // namespace billlisting

/*
 * Keeps the shift ledger: opening and closing a till's shift in tblShifts, and adding entries for
 * sales, bill edits, deletes, restores and cancelled usages to tblShiftEntries, from which a close
 * sums the cash the drawer should hold. open and close each run in a transaction of their own,
 * taken one at a time on a server by an advisory lock, and run again when a unique-key clash shows
 * another till took the same number. record and the recordX helpers instead write inside the
 * caller's transaction. Every entry first holds its shift row open with a no-op update; close
 * takes the same hold before it reads the entries, so no entry lands after the figures are summed.
 */
#include "store/Shifts.h"

#include "store/Bills.h"
#include "store/Database.h"
#include "store/Retry.h"
#include "store/Session.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UserRights.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One column list for findWhere and closedPage, in the order readShift reads by index; all three
// change together.
const char* const kShiftColumns =
    "ShiftNo, Till, Cashier, OpenedAt, OpeningFloat, ClosedAt, ClosedBy, ZNo, Expected, Counted,"
    " Difference, CountNote, CountDetail, UsagesHandedOver";

// The stored Kind text, indexed by the enum's value: record writes kKindNames[int(kind)] and
// entries maps the text back by position, so this order must match ShiftEntry::Kind.
const char* const kKindNames[] = {"Sale", "Edit", "Delete", "Restore", "CancelledUsage"};

// Fixed-width local time without a zone, so these strings sort in time order.
QString stamp(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Sums of amounts that hold at most three decimal places, without the binary noise of adding
// them up (0.1 + 0.2), so that a drawer that matches shows a difference of exactly zero.
double cashRounded(double value) {
    // Six decimals is well past the three the amounts hold: 0.1 + 0.2 gives 0.30000000000000004,
    // which rounds to 0.3. A zero result is returned as plain 0, so a tiny negative sum never
    // shows as -0.
    const double rounded = std::round(value * 1e6) / 1e6;
    return rounded == 0 ? 0 : rounded;
}

ShiftRecord readShift(const Statement& row) {
    ShiftRecord r;
    r.ShiftNo = row.integer(0);
    r.Till = row.text(1);
    r.Cashier = row.text(2);
    r.OpenedAt = row.text(3);
    r.OpeningFloat = row.real(4);
    r.ClosedAt = row.text(5);
    r.ClosedBy = row.text(6);
    r.ZNo = row.integer(7);
    r.Expected = row.real(8);
    r.Counted = row.real(9);
    r.Difference = row.real(10);
    r.CountNote = row.text(11);
    r.CountDetail = row.text(12);
    r.UsagesHandedOver = int(row.integer(13));
    return r;
}

std::optional<ShiftRecord> findWhere(Database& db, const char* where, const QVariant& key) {
    // Each caller passes a fixed condition with exactly one placeholder; the key is bound, never
    // spliced into the text.
    const QByteArray sql = QByteArray("SELECT ") + kShiftColumns + " FROM tblShifts WHERE " + where;
    Statement query(db, sql.constData());
    query.bind(1, key);
    if (!query.next())
        return std::nullopt;
    // Only the first matching row is read; openAt relies on a till having at most one open shift.
    return readShift(query);
}

// Another till took the same number at the same moment: its transaction won, and this one may
// simply run again with the next number.
template <typename Work> auto retryingTakenNumbers(Work&& work) {
    // A unique violation (SQLSTATE 23505), from two tills inserting the same ShiftNo or ZNo, is
    // thrown again as a Conflict with the same message and state; every other error passes through
    // unchanged.
    return retryingConflicts([&] {
        try {
            return work();
        } catch (const StoreError& error) {
            if (error.sqlState() == "23505")
                throw StoreError(error.what(), StoreError::Cause::Conflict, error.sqlState());
            throw;
        }
    });
}

// Holds the shift open until the caller's transaction ends, so that a close at another till
// waits for it; false when the shift is closed already.
bool holdOpen(Database& db, qint64 shiftNo) {
    // Setting a column to itself takes the row's write lock without changing a value, and the
    // ClosedAt test makes it match no row once the shift is closed.
    Statement hold(db, "UPDATE tblShifts SET OpeningFloat = OpeningFloat"
                       " WHERE ShiftNo = ? AND ClosedAt IS NULL");
    hold.bind(1, shiftNo).run();
    return hold.changes() > 0;
}

// A cashier closes their own shift; another's needs the right to.
bool mayClose(Database& db, const Session& by, const ShiftRecord& shift) {
    // Names compare without regard to case; the rights lookup, a database read, runs only when the
    // names differ.
    return by.userName.compare(shift.Cashier, Qt::CaseInsensitive) == 0 ||
           userrights::allowed(db, by, UserRight::CloseOtherShifts);
}

ShiftEntry entryFor(const Session& session, ShiftEntry::Kind kind, qint64 billNo,
                    const QDateTime& at) {
    ShiftEntry entry;
    // The shift comes from the session, so an entry made outside a shift carries 0 and record
    // drops it.
    entry.ShiftNo = session.shiftNo;
    entry.At = stamp(at);
    entry.kind = kind;
    entry.BillNo = billNo;
    return entry;
}

// A listed bill's whole holding taken from the drawer (-1) or put back (1).
void recordHolding(Database& db, const Session& session, ShiftEntry::Kind kind, qint64 billNo,
                   int sign, const QDateTime& at) {
    const auto bill = bills::find(db, billNo);
    // A bill that find does not return gives no entry and no error.
    if (!bill)
        return;
    ShiftEntry entry = entryFor(session, kind, billNo, at);
    // Delete passes -1, restore 1: a bill with Cash 500 and Balance 120 holds 380, so its delete
    // records -380.
    entry.DrawerChange = sign * shifts::drawerHolding(*bill);
    shifts::record(db, entry);
}

QString customerAndComputer(const QString& customer, const QString& computer) {
    return customer + QStringLiteral(", ") + computer;
}

// Tills on a server take shift and Z numbers one at a time, for the rest of the transaction, so
// that two closes at once never reach for the same number (the file has one writer anyway).
void takeNumbersInTurn(Database& db) {
    if (db.engine() != Database::Engine::Server)
        return;
    // Any fixed key of the shop's own: the server's advisory locks are per database.
    Statement lock(db, "SELECT pg_advisory_xact_lock(1364544588)");
    // Stepping the query is what waits; the lock is held until this transaction commits or rolls
    // back.
    lock.next();
}

shifts::OpenOutcome openOnce(Database& db, const QString& till, const QString& cashier,
                             double openingFloat, const QDateTime& at, ShiftRecord& shift) {
    Transaction transaction(db);
    // The lock comes before the open-shift check, so on a server two logins at one till cannot
    // both find no open shift.
    takeNumbersInTurn(db);
    if (auto open = shifts::openAt(db, till)) {
        shift = *open;
        return shifts::OpenOutcome::TillHasOpenShift;
    }
    // One past the largest number in the table, 1 when it is empty; closed shifts keep their rows,
    // so their numbers are not handed out again.
    Statement next(db, "SELECT COALESCE(MAX(ShiftNo), 0) + 1 FROM tblShifts");
    next.next();
    ShiftRecord opened;
    opened.ShiftNo = next.integer(0);
    opened.Till = till;
    opened.Cashier = cashier;
    opened.OpenedAt = stamp(at);
    opened.OpeningFloat = openingFloat;
    Statement insert(db, "INSERT INTO tblShifts (ShiftNo, Till, Cashier, OpenedAt, OpeningFloat)"
                         " VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, opened.ShiftNo)
        .bind(2, till)
        .bind(3, cashier)
        .bind(4, opened.OpenedAt)
        .bind(5, openingFloat);
    insert.run();
    transaction.commit();
    // shift is set only after the commit, so an attempt that throws leaves it as it was.
    shift = opened;
    return shifts::OpenOutcome::Opened;
}

// Reads the first column of the first row; the callers pass aggregates, which return one row even
// on an empty table.
qint64 countOf(Database& db, const char* sql) {
    Statement query(db, sql);
    query.next();
    return query.integer(0);
}

shifts::CloseOutcome closeOnce(Database& db, qint64 shiftNo, const DrawerCount& count,
                               const QString& note, const Session& by, const QDateTime& at,
                               ShiftRecord* closed) {
    using shifts::CloseOutcome;
    Transaction transaction(db);
    takeNumbersInTurn(db);
    // The checks run in this order, so a user without the right gets NotAllowed even for a shift
    // already closed.
    auto shift = shifts::find(db, shiftNo);
    if (!shift)
        return CloseOutcome::NotFound;
    if (!mayClose(db, by, *shift))
        return CloseOutcome::NotAllowed;
    if (!shift->isOpen())
        return CloseOutcome::AlreadyClosed;
    // The row read above may be stale; this test, made under the row lock, catches a close that
    // committed at another till meanwhile.
    if (!holdOpen(db, shiftNo))
        return CloseOutcome::AlreadyClosed;
    // Read once the shift is held: every entry committed before is counted, none can follow.
    const ShiftFigures figures = shifts::figures(db, shiftNo);
    // Float 100, sales' drawer changes 530.1 and corrections -30 give 600.1 expected; a count of
    // 600 gives a difference of -0.1, which needs a note.
    shift->Expected = cashRounded(figures.expectedCash(shift->OpeningFloat));
    shift->Counted = cashRounded(count.counted());
    shift->Difference = cashRounded(shift->Counted - shift->Expected);
    // A note of nothing but spaces counts as none; this return comes before the commit.
    if (shift->Difference != 0 && note.trimmed().isEmpty())
        return CloseOutcome::NoteNeeded;
    shift->ClosedAt = stamp(at);
    shift->ClosedBy = by.userName;
    shift->CountNote = note;
    shift->CountDetail = count.detail();
    // Counts every row of tblNow, with no filter by till.
    shift->UsagesHandedOver = int(countOf(db, "SELECT COUNT(*) FROM tblNow"));
    // Taken inside the close: a close that does not commit gives its number back.
    shift->ZNo = countOf(db, "SELECT COALESCE(MAX(ZNo), 0) + 1 FROM tblShifts");
    Statement update(db, "UPDATE tblShifts SET ClosedAt = ?, ClosedBy = ?, ZNo = ?, Expected = ?,"
                         " Counted = ?, Difference = ?, CountNote = ?, CountDetail = ?,"
                         " UsagesHandedOver = ? WHERE ShiftNo = ? AND ClosedAt IS NULL");
    update.bind(1, shift->ClosedAt)
        .bind(2, shift->ClosedBy)
        .bind(3, shift->ZNo)
        .bind(4, shift->Expected)
        .bind(5, shift->Counted)
        .bind(6, shift->Difference)
        .bind(7, shift->CountNote)
        .bind(8, shift->CountDetail)
        .bind(9, qint64(shift->UsagesHandedOver))
        .bind(10, shiftNo);
    update.run();
    transaction.commit();
    // The caller's copy is filled only on success.
    if (closed)
        *closed = *shift;
    return CloseOutcome::Closed;
}

} // namespace

double ShiftFigures::expectedCash(double openingFloat) const {
    // Cancelled usages add nothing; only sales and corrections move cash.
    return openingFloat + CashTaken + Corrections;
}

double DrawerCount::counted() const {
    // An empty breakdown means one counted total; otherwise total is ignored: {1000, 3} and {50,
    // 4} give 3200.
    if (byDenomination.empty())
        return total;
    double sum = 0;
    for (const auto& [value, howMany] : byDenomination)
        sum += value * howMany;
    return sum;
}

QString DrawerCount::detail() const {
    QStringList parts;
    for (const auto& [value, howMany] : byDenomination)
        parts << QStringLiteral("%1 x %2").arg(QString::number(value, 'g', 15)).arg(howMany);
    return parts.join(QStringLiteral("; "));
}

namespace shifts {

std::optional<ShiftRecord> openAt(Database& db, const QString& till) {
    return findWhere(db, "Till = ? AND ClosedAt IS NULL", till);
}

std::optional<ShiftRecord> find(Database& db, qint64 shiftNo) {
    return findWhere(db, "ShiftNo = ?", shiftNo);
}

std::optional<ShiftRecord> findZ(Database& db, qint64 zNo) {
    return findWhere(db, "ZNo = ?", zNo);
}

std::optional<double> carriedFloat(Database& db, const QString& till) {
    // Z numbers grow with each close at any till, so the highest of this till's is its latest
    // close.
    Statement query(db, "SELECT Counted FROM tblShifts WHERE Till = ? AND ZNo IS NOT NULL"
                        " ORDER BY ZNo DESC LIMIT 1");
    query.bind(1, till);
    if (!query.next())
        return std::nullopt;
    // The counted cash, not the expected, so a shortfall at the close carries into the next float.
    return query.real(0);
}

OpenOutcome open(Database& db, const QString& till, const QString& cashier, double openingFloat,
                 const QDateTime& at, ShiftRecord& shift) {
    return retryingTakenNumbers(
        [&] { return openOnce(db, till, cashier, openingFloat, at, shift); });
}

void record(Database& db, const ShiftEntry& entry) {
    // Shift 0 returns before the hold, so a tool or import never touches tblShifts.
    if (entry.ShiftNo == 0)
        return;
    // Throwing lets the caller's transaction fail together with the change this entry tells of.
    if (!holdOpen(db, entry.ShiftNo))
        throw StoreError(kShiftClosedMessage.toStdString());
    Statement insert(db, "INSERT INTO tblShiftEntries (ShiftNo, EntryAt, Kind, BillNo, Detail,"
                         " DrawerChange, PackageNetCharge, PackageDiscount, PackageTotal,"
                         " OtherPurchases, NetTotal, Discount, SubTotal)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, entry.ShiftNo)
        .bind(2, entry.At)
        .bind(3, QString::fromLatin1(kKindNames[int(entry.kind)]))
        .bind(4, entry.BillNo)
        .bind(5, entry.Detail)
        .bind(6, entry.DrawerChange)
        .bind(7, entry.PackageNetCharge)
        .bind(8, entry.PackageDiscount)
        .bind(9, entry.PackageTotal)
        .bind(10, entry.OtherPurchases)
        .bind(11, entry.NetTotal)
        .bind(12, entry.Discount)
        .bind(13, entry.SubTotal);
    insert.run();
}

std::vector<ShiftEntry> entries(Database& db, qint64 shiftNo) {
    Statement query(db, "SELECT ShiftNo, EntryAt, Kind, BillNo, Detail, DrawerChange,"
                        " PackageNetCharge, PackageDiscount, PackageTotal, OtherPurchases,"
                        " NetTotal, Discount, SubTotal FROM tblShiftEntries WHERE ShiftNo = ?"
                        " ORDER BY ID");
    query.bind(1, shiftNo);
    std::vector<ShiftEntry> found;
    while (query.next()) {
        ShiftEntry e;
        e.ShiftNo = query.integer(0);
        e.At = query.text(1);
        const QString kind = query.text(2);
        // A Kind text that matches no name leaves the default, Sale.
        for (int k = 0; k < int(std::size(kKindNames)); ++k)
            if (kind == QLatin1String(kKindNames[k]))
                e.kind = ShiftEntry::Kind(k);
        e.BillNo = query.integer(3);
        e.Detail = query.text(4);
        e.DrawerChange = query.real(5);
        e.PackageNetCharge = query.real(6);
        e.PackageDiscount = query.real(7);
        e.PackageTotal = query.real(8);
        e.OtherPurchases = query.real(9);
        e.NetTotal = query.real(10);
        e.Discount = query.real(11);
        e.SubTotal = query.real(12);
        found.push_back(std::move(e));
    }
    return found;
}

ShiftFigures figuresOf(const std::vector<ShiftEntry>& entries) {
    ShiftFigures f;
    for (const ShiftEntry& e : entries) {
        switch (e.kind) {
        case ShiftEntry::Kind::Sale:
            // One sale entry per bill checked out, so this counts customers.
            ++f.Customers;
            f.PackageNetCharge += e.PackageNetCharge;
            f.PackageDiscount += e.PackageDiscount;
            f.PackageTotal += e.PackageTotal;
            f.OtherPurchases += e.OtherPurchases;
            f.NetTotal += e.NetTotal;
            f.Discount += e.Discount;
            f.SubTotal += e.SubTotal;
            f.CashTaken += e.DrawerChange;
            // FirstBillNo 0 stands for none yet, so the first sale sets it; later sales keep the
            // smallest.
            if (f.FirstBillNo == 0 || e.BillNo < f.FirstBillNo)
                f.FirstBillNo = e.BillNo;
            f.LastBillNo = std::max(f.LastBillNo, e.BillNo);
            break;
        case ShiftEntry::Kind::Edit:
            ++f.Edits;
            // Edits, deletes and restores of any shift's bills correct this shift's drawer but
            // leave its sales totals alone.
            f.Corrections += e.DrawerChange;
            break;
        case ShiftEntry::Kind::Delete:
            ++f.Deletes;
            f.Corrections += e.DrawerChange;
            break;
        case ShiftEntry::Kind::Restore:
            ++f.Restores;
            f.Corrections += e.DrawerChange;
            break;
        case ShiftEntry::Kind::CancelledUsage:
            // Counted only: a cancelled usage moves no cash.
            ++f.CancelledUsages;
            break;
        }
    }
    return f;
}

ShiftFigures figures(Database& db, qint64 shiftNo) {
    return figuresOf(entries(db, shiftNo));
}

CloseOutcome close(Database& db, qint64 shiftNo, const DrawerCount& count, const QString& note,
                   const Session& by, const QDateTime& at, ShiftRecord* closed) {
    // Each retry runs the whole close again, figures and Z number included.
    return retryingTakenNumbers(
        [&] { return closeOnce(db, shiftNo, count, note, by, at, closed); });
}

std::vector<ShiftRecord> closedPage(Database& db, qint64 beforeZNo, int limit) {
    const QByteArray sql = QByteArray("SELECT ") + kShiftColumns +
                           " FROM tblShifts WHERE ZNo IS NOT NULL AND ZNo < ?"
                           " ORDER BY ZNo DESC LIMIT ?";
    Statement query(db, sql.constData());
    // Zero or less means from the newest: the largest qint64 lets every Z number through.
    query.bind(1, beforeZNo > 0 ? beforeZNo : std::numeric_limits<qint64>::max())
        .bind(2, qint64(limit));
    std::vector<ShiftRecord> page;
    while (query.next())
        page.push_back(readShift(query));
    return page;
}

double drawerHolding(const BillRecord& bill) {
    // A negative Balance gives no change back: Cash 200 with Balance -50 holds 200; with Balance
    // 30 it holds 170.
    return bill.Cash - std::max(bill.Balance, 0.0);
}

void recordSale(Database& db, const Session& session, const BillRecord& bill, const QDateTime& at) {
    // Outside a shift there is no entry, and the bill's ShiftNo is left as it was.
    if (session.shiftNo == 0)
        return;
    ShiftEntry entry = entryFor(session, ShiftEntry::Kind::Sale, bill.BillNo, at);
    entry.Detail = customerAndComputer(bill.CustomerName, bill.ComputerNo);
    entry.DrawerChange = drawerHolding(bill);
    entry.PackageNetCharge = bill.Charge;
    entry.PackageDiscount = bill.PackageDiscount;
    entry.PackageTotal = bill.PackageCharge;
    entry.OtherPurchases = bill.OtherPurchases;
    entry.NetTotal = bill.Total;
    entry.Discount = bill.Discount;
    entry.SubTotal = bill.SubTotal;
    record(db, entry);
    // The bill is marked after record, so a closed shift throws before the bill changes.
    Statement mark(db, "UPDATE tblBills SET ShiftNo = ? WHERE BillNo = ?");
    mark.bind(1, session.shiftNo).bind(2, bill.BillNo).run();
}

void recordEdit(Database& db, const Session& session, const BillRecord& before,
                const BillRecord& after, const QString& changedFields, const QDateTime& at) {
    ShiftEntry entry = entryFor(session, ShiftEntry::Kind::Edit, after.BillNo, at);
    entry.Detail = changedFields;
    // The new holding less the old: Cash 500 to 520 with Balance 120 to 140 holds 380 both times,
    // so the entry is 0.
    entry.DrawerChange = cashRounded(drawerHolding(after) - drawerHolding(before));
    record(db, entry);
}

void recordDelete(Database& db, const Session& session, qint64 billNo, const QDateTime& at) {
    recordHolding(db, session, ShiftEntry::Kind::Delete, billNo, -1, at);
}

void recordRestore(Database& db, const Session& session, qint64 billNo, const QDateTime& at) {
    recordHolding(db, session, ShiftEntry::Kind::Restore, billNo, 1, at);
}

void recordCancelledUsage(Database& db, const Session& session, const QString& customer,
                          const QString& computer, const QDateTime& at) {
    ShiftEntry entry = entryFor(session, ShiftEntry::Kind::CancelledUsage, 0, at);
    entry.Detail = customerAndComputer(customer, computer);
    record(db, entry);
}

void renameCashier(Database& db, const QString& oldName, const QString& newName) {
    // Only open shifts follow the rename; closed ones keep the name they were closed under.
    Statement update(db, "UPDATE tblShifts SET Cashier = ? WHERE Cashier = ? AND ClosedAt IS NULL");
    update.bind(1, newName).bind(2, oldName);
    update.run();
}

} // namespace shifts

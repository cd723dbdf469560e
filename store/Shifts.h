#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class Database;
struct BillRecord;
struct Session;

// A cashier's turn at one till, from login to the counted close. Times are the till's local time
// as "yyyy-MM-dd HH:mm:ss". A close is stored once and never changed: later edits of the shift's
// bills are entries of the shift that made them.
struct ShiftRecord {
    qint64 ShiftNo = 0;
    QString Till;
    QString Cashier;
    QString OpenedAt;
    double OpeningFloat = 0;
    // Empty while the shift is open; ZNo is then 0.
    QString ClosedAt;
    QString ClosedBy;
    qint64 ZNo = 0;
    double Expected = 0;
    double Counted = 0;
    double Difference = 0; // Counted - Expected
    QString CountNote;
    // The count by denomination as "value x count" pairs joined by "; ", e.g. "1000 x 3; 50 x 4";
    // empty when the cash was counted as one total.
    QString CountDetail;
    // Usages still running at the close, handed over to the next shift.
    int UsagesHandedOver = 0;

    bool isOpen() const { return ClosedAt.isEmpty(); }
    bool operator==(const ShiftRecord&) const = default;
};

// One thing a shift did with money or usages, in the order done. Sale: a bill checked out (its
// amounts as the day's totals took them). Edit, Delete, Restore: a stored bill changed, from any
// shift. CancelledUsage: a running usage ended without a bill.
struct ShiftEntry {
    enum class Kind { Sale, Edit, Delete, Restore, CancelledUsage };
    qint64 ShiftNo = 0;
    QString At;
    Kind kind = Kind::Sale;
    qint64 BillNo = 0; // 0 for a cancelled usage
    // Customer and computer for a sale or a cancelled usage; the changed fields for an edit.
    QString Detail;
    // What it did to the drawer: a bill holds Cash less its change (a negative Balance gives no
    // change); an edit adds the new holding less the old, a delete takes the holding away, a
    // restore puts it back.
    double DrawerChange = 0;
    // A sale's amounts as the day report adds them; zero for the other kinds.
    double PackageNetCharge = 0;
    double PackageDiscount = 0;
    double PackageTotal = 0;
    double OtherPurchases = 0;
    double NetTotal = 0;
    double Discount = 0;
    double SubTotal = 0;

    bool operator==(const ShiftEntry&) const = default;
};

// A shift's figures from its entries: the day report's totals over its sales, and the cash the
// drawer should hold.
struct ShiftFigures {
    qint64 Customers = 0;
    double PackageNetCharge = 0;
    double PackageDiscount = 0;
    double PackageTotal = 0;
    double OtherPurchases = 0;
    double NetTotal = 0;
    double Discount = 0;
    double SubTotal = 0;
    double CashTaken = 0;   // the sales' drawer changes
    double Corrections = 0; // the edits', deletes' and restores' drawer changes
    int Edits = 0;
    int Deletes = 0;
    int Restores = 0;
    int CancelledUsages = 0;
    qint64 FirstBillNo = 0; // 0 when the shift sold nothing
    qint64 LastBillNo = 0;

    // Opening float + cash taken + corrections.
    double expectedCash(double openingFloat) const;
    bool operator==(const ShiftFigures&) const = default;
};

// The cash counted at a close: by denomination, or as one total when `byDenomination` is empty.
struct DrawerCount {
    std::vector<std::pair<double, int>> byDenomination; // value, how many
    double total = 0;
    double counted() const; // the sum of the denominations, or `total`
    QString detail() const; // as ShiftRecord::CountDetail
};

namespace shifts {

// The open shift of that till, if any. A till has at most one.
std::optional<ShiftRecord> openAt(Database& db, const QString& till);
std::optional<ShiftRecord> find(Database& db, qint64 shiftNo);
std::optional<ShiftRecord> findZ(Database& db, qint64 zNo);
// The float a new shift at that till starts with unless typed: the cash counted at the till's
// last close; nullopt when it never closed one.
std::optional<double> carriedFloat(Database& db, const QString& till);

enum class OpenOutcome { Opened, TillHasOpenShift };
// Opens a shift under the next shift number. A till with an open shift gets no second one; its
// number is then in `shift` too.
OpenOutcome open(Database& db, const QString& till, const QString& cashier, double openingFloat,
                 const QDateTime& at, ShiftRecord& shift);

// Adds the entry inside the caller's transaction, so that it is stored with the change it tells
// of or not at all. An entry for shift 0 (no shift: tools and imports) is not stored. Throws
// StoreError (kShiftClosedMessage) when the shift is not open; until the transaction ends, a close
// of the shift waits for it.
void record(Database& db, const ShiftEntry& entry);
std::vector<ShiftEntry> entries(Database& db, qint64 shiftNo);
ShiftFigures figures(Database& db, qint64 shiftNo);

enum class CloseOutcome { Closed, AlreadyClosed, NotFound, NoteNeeded, NotAllowed };
// Closes an open shift with the cash counted, in one transaction that also takes the next Z
// number, so Z numbers have no gaps whatever happens between two closes. A difference other than
// zero needs a note. Another cashier's shift needs UserRight::CloseOtherShifts.
CloseOutcome close(Database& db, qint64 shiftNo, const DrawerCount& count, const QString& note,
                   const Session& by, const QDateTime& at, ShiftRecord* closed = nullptr);

// A renamed cashier keeps their open shift; closed shifts keep the name they were closed under.
void renameCashier(Database& db, const QString& oldName, const QString& newName);

// Closed shifts by Z number, newest first: up to `limit` below `beforeZNo` (0: from the newest).
std::vector<ShiftRecord> closedPage(Database& db, qint64 beforeZNo, int limit);

// What a change in a shift that is no longer open is refused with (a StoreError, the change
// rolled back): another cashier or till closed it meanwhile.
inline const QString kShiftClosedMessage =
    QStringLiteral("This shift has been closed. Log in again to open a new shift.");

// The figures of these entries, as figures() gives them for a shift's stored entries.
ShiftFigures figuresOf(const std::vector<ShiftEntry>& entries);

// What a bill leaves in the drawer: its cash less the change given back.
double drawerHolding(const BillRecord& bill);

// The entries of the changes to money and usages, each inside the caller's transaction, in the
// session's shift; nothing for shift 0. Each throws StoreError (kShiftClosedMessage) when the
// session's shift is closed. A sale also marks the bill with the shift that sold it.
void recordSale(Database& db, const Session& session, const BillRecord& bill, const QDateTime& at);
// `changedFields`: the names of the fields the edit changed, for the report.
void recordEdit(Database& db, const Session& session, const BillRecord& before,
                const BillRecord& after, const QString& changedFields, const QDateTime& at);
// Called while the bill is still listed; a bill not listed records nothing.
void recordDelete(Database& db, const Session& session, qint64 billNo, const QDateTime& at);
// Called once the bill is listed again.
void recordRestore(Database& db, const Session& session, qint64 billNo, const QDateTime& at);
void recordCancelledUsage(Database& db, const Session& session, const QString& customer,
                          const QString& computer, const QDateTime& at);

} // namespace shifts

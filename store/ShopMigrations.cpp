// The steps that bring an older shop file up to this program's schema. Each step is frozen once
// released: it writes the tables as they were at its version, whatever later steps change.
#include "billing/Amounts.h"
#include "store/BillAudit.h"
#include "store/BillTally.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/ServerSchema.h"
#include "store/Statement.h"

namespace {

// A stored number in its shortest form ("45.5", "-5", "100"), as the windows showed it; a text
// or an empty field is kept as it is.
QVariant amountText(const QVariant& stored) {
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong)
        return money::formatAmount(stored.toDouble());
    return stored;
}

// Version 1: a package's charge and discount keep the text typed. SQLite cannot change a
// column's type, so the table is built anew beside the old one, with the same numbers, names
// and rules.
void packageAmountsAsText(Database& db) {
    db.execute("ALTER TABLE tblPackages RENAME TO tblPackagesBeforeV1");
    db.execute("CREATE TABLE tblPackages ("
               " ID INTEGER PRIMARY KEY, PackageName TEXT COLLATE NOCASE NOT NULL UNIQUE,"
               " Charge TEXT, PackageDiscount TEXT, PackageNotes TEXT)");
    {
        Statement old(db, "SELECT ID, PackageName, Charge, PackageDiscount, PackageNotes"
                          " FROM tblPackagesBeforeV1 ORDER BY ID");
        Statement insert(db, "INSERT INTO tblPackages (ID, PackageName, Charge, PackageDiscount,"
                             " PackageNotes) VALUES (?, ?, ?, ?, ?)");
        while (old.next()) {
            insert.bind(1, old.value(0))
                .bind(2, old.value(1))
                .bind(3, amountText(old.value(2)))
                .bind(4, amountText(old.value(3)))
                .bind(5, old.value(4));
            insert.run();
        }
    }
    // Both statements are finished first: a table being read cannot be dropped.
    db.execute("DROP TABLE tblPackagesBeforeV1");
}

// Version 2: the database keeps running counts of the bills, so the transaction log knows how
// many bills a listing holds without walking a million of them, and a narrow index on BillNo
// keeps walks over bill numbers short. A fresh file gets the same from billtally::create.
void billTallies(Database& db) {
    billtally::create(db);
    billtally::fill(db);
}

// Version 3: bill edits, deletes and restores leave an audit trail, and a deleted bill is kept
// aside instead of being erased. Both tables start empty: every bill stays listed.
void billAuditTrail(Database& db) {
    billaudit::createTables(db);
}

// Version 4: wrong passwords are counted per typed name in the file, so that a restart does not
// end the wait they impose.
void loginAttempts(Database& db) {
    db.execute("CREATE TABLE tblLoginAttempts ("
               " UserName TEXT COLLATE NOCASE PRIMARY KEY, Failures INTEGER NOT NULL,"
               " WaitUntil TEXT)");
}

// Version 5, on the file and on a server alike: each bill and each day's totals keep the day their
// date text stands for as yyyy-MM-dd, indexed, so that a range of days is found whatever the
// system's short-date form. The texts of existing bills are read in the form the till writes now;
// one that is no such date keeps an empty day.
void billDays(Database& db) {
    db.execute("ALTER TABLE tblBills ADD COLUMN BillDay TEXT");
    db.execute("ALTER TABLE tblBillsDeleted ADD COLUMN BillDay TEXT");
    db.execute("ALTER TABLE tblStatus ADD COLUMN StatusDay TEXT");
    const auto fill = [&db](const char* texts, const char* update) {
        QList<std::pair<QString, QVariant>> days;
        {
            Statement query(db, texts);
            while (query.next())
                days.append({query.text(0), bills::dayOf(query.text(0))});
        }
        Statement set(db, update);
        for (const auto& [text, day] : days) {
            if (!day.isNull()) {
                set.bind(1, day).bind(2, text);
                set.run();
            }
        }
    };
    // One update per distinct text: a day's bills are many, the days few.
    fill("SELECT DISTINCT BillDate FROM tblBills WHERE BillDate IS NOT NULL",
         "UPDATE tblBills SET BillDay = ? WHERE BillDate = ?");
    fill("SELECT DISTINCT BillDate FROM tblBillsDeleted WHERE BillDate IS NOT NULL",
         "UPDATE tblBillsDeleted SET BillDay = ? WHERE BillDate = ?");
    fill("SELECT StatusDate FROM tblStatus",
         "UPDATE tblStatus SET StatusDay = ? WHERE StatusDate = ?");
    db.execute("CREATE INDEX idxBillsDay ON tblBills (BillDay)");
    db.execute("CREATE INDEX idxDeletedDay ON tblBillsDeleted (BillDay)");
    db.execute("CREATE INDEX idxStatusDay ON tblStatus (StatusDay)");
}

// Version 6, on the file and on a server alike: the desk marks a usage running longer than the
// shop's number of minutes; 0, which every shop starts with, marks none.
void usageMarking(Database& db) {
    db.execute(
        db.engine() == Database::Engine::Server
            ? "ALTER TABLE tblSettings ADD COLUMN MarkAfterMinutes bigint DEFAULT 0 NOT NULL"
            : "ALTER TABLE tblSettings ADD COLUMN MarkAfterMinutes INTEGER DEFAULT 0 NOT NULL");
}

// Version 7, on the file and on a server alike: a range's breakdowns by cashier, computer,
// package and hour read these indexes alone, never the bills themselves; a year of a busy café
// is a third of a million bills.
void rangeIndexes(Database& db) {
    db.execute("CREATE INDEX idxBillsDayCashier ON tblBills (BillDay, Cashier, SubTotal)");
    db.execute("CREATE INDEX idxBillsDayComputer ON tblBills (BillDay, ComputerNo, SubTotal)");
    db.execute("CREATE INDEX idxBillsDayPackage ON tblBills (BillDay, Package, SubTotal)");
    db.execute("CREATE INDEX idxBillsDayTime ON tblBills (BillDay, BillTime, SubTotal)");
}

// Version 8, on the file and on a server alike: the receipt's paper, kept as the roll's width in
// millimetres; 0, the default printer's page, is what every shop printed on before.
void receiptPaper(Database& db) {
    db.execute(db.engine() == Database::Engine::Server
                   ? "ALTER TABLE tblSettings ADD COLUMN ReceiptPaper bigint DEFAULT 0 NOT NULL"
                   : "ALTER TABLE tblSettings ADD COLUMN ReceiptPaper INTEGER DEFAULT 0 NOT NULL");
}

// Version 9, on the file and on a server alike: the administrator's choices of what each cashier
// may do (no row: what cashiers could always do), the largest bill discount a cashier may give
// in whole per cent (100, every shop's until then, limits nothing), and the shop's notes and coins
// for counting the drawer (none: the drawer is counted as one total).
void userRights(Database& db) {
    const bool server = db.engine() == Database::Engine::Server;
    db.execute(server ? "CREATE TABLE tblUserRights (UserName citext COLLATE \"C\" NOT NULL,"
                        " RightName text NOT NULL, Allowed bigint NOT NULL,"
                        " PRIMARY KEY (UserName, RightName))"
                      : "CREATE TABLE tblUserRights (UserName TEXT COLLATE NOCASE NOT NULL,"
                        " RightName TEXT NOT NULL, Allowed INTEGER NOT NULL,"
                        " PRIMARY KEY (UserName, RightName))");
    db.execute(
        server ? "ALTER TABLE tblSettings ADD COLUMN DiscountLimit bigint DEFAULT 100 NOT NULL"
               : "ALTER TABLE tblSettings ADD COLUMN DiscountLimit INTEGER DEFAULT 100 NOT NULL");
    db.execute(server
                   ? "ALTER TABLE tblSettings ADD COLUMN Denominations text DEFAULT '' NOT NULL"
                   : "ALTER TABLE tblSettings ADD COLUMN Denominations TEXT DEFAULT '' NOT NULL");
}

// Version 10, on the file and on a server alike: cashiers' shifts, each closed once with its
// counted drawer under a Z number without gaps, and the entries of what each shift did, which are
// only ever added to. A bill keeps the shift that sold it (none for older bills), deleted or not.
void shiftTables(Database& db) {
    const bool server = db.engine() == Database::Engine::Server;
    const auto run = [&](const char* sql) {
        db.execute(
            QByteArray(sql)
                .replace("%N", server ? serverschema::kNoCaseText : "TEXT COLLATE NOCASE")
                .replace("%A", server ? serverschema::kAmount : "REAL")
                .replace("%I", server ? "bigint" : "INTEGER")
                .replace("%K", server ? "bigint GENERATED BY DEFAULT AS IDENTITY" : "INTEGER")
                .constData());
    };
    run("CREATE TABLE tblShifts ("
        " ShiftNo %I PRIMARY KEY, Till %N NOT NULL, Cashier %N NOT NULL, OpenedAt text NOT NULL,"
        " OpeningFloat %A NOT NULL, ClosedAt text, ClosedBy text, ZNo %I, Expected %A,"
        " Counted %A, Difference %A, CountNote text, CountDetail text, UsagesHandedOver %I)");
    run("CREATE UNIQUE INDEX idxShiftsZNo ON tblShifts (ZNo)");
    run("CREATE UNIQUE INDEX idxShiftsOpenAtTill ON tblShifts (Till) WHERE ClosedAt IS NULL");
    run("CREATE INDEX idxShiftsTill ON tblShifts (Till, ZNo)");
    run("CREATE TABLE tblShiftEntries ("
        " ID %K PRIMARY KEY, ShiftNo %I NOT NULL, EntryAt text NOT NULL, Kind text NOT NULL,"
        " BillNo %I NOT NULL, Detail text, DrawerChange %A NOT NULL, PackageNetCharge %A,"
        " PackageDiscount %A, PackageTotal %A, OtherPurchases %A, NetTotal %A, Discount %A,"
        " SubTotal %A)");
    run("CREATE INDEX idxShiftEntriesShift ON tblShiftEntries (ShiftNo)");
    run("ALTER TABLE tblBills ADD COLUMN ShiftNo %I");
    run("ALTER TABLE tblBillsDeleted ADD COLUMN ShiftNo %I");
    run("CREATE INDEX idxBillsShift ON tblBills (ShiftNo)");
    // Whatever writes to the shop, a close stays as stored and an entry as added.
    if (server) {
        run("CREATE FUNCTION quillmere_refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION '%', TG_ARGV[0]; END $$");
        run("CREATE TRIGGER trgShiftClosedOnce BEFORE UPDATE ON tblShifts FOR EACH ROW"
            " WHEN (OLD.ClosedAt IS NOT NULL)"
            " EXECUTE FUNCTION quillmere_refuse_change('a closed shift is never changed')");
        run("CREATE TRIGGER trgShiftEntriesKept BEFORE UPDATE OR DELETE ON tblShiftEntries"
            " FOR EACH ROW EXECUTE FUNCTION quillmere_refuse_change('shift entries are only "
            "added')");
        return;
    }
    run("CREATE TRIGGER trgShiftClosedOnce BEFORE UPDATE ON tblShifts"
        " WHEN OLD.ClosedAt IS NOT NULL"
        " BEGIN SELECT RAISE(ABORT, 'a closed shift is never changed'); END");
    run("CREATE TRIGGER trgShiftEntriesNotChanged BEFORE UPDATE ON tblShiftEntries"
        " BEGIN SELECT RAISE(ABORT, 'shift entries are only added'); END");
    run("CREATE TRIGGER trgShiftEntriesNotRemoved BEFORE DELETE ON tblShiftEntries"
        " BEGIN SELECT RAISE(ABORT, 'shift entries are only added'); END");
}

// Version 11, on the file and on a server alike: a running usage may carry a time limit in whole
// minutes, after which its PC locks; none, which every usage until then had, is an open usage.
void usageLimits(Database& db) {
    db.execute(db.engine() == Database::Engine::Server
                   ? "ALTER TABLE tblNow ADD COLUMN LimitMinutes bigint"
                   : "ALTER TABLE tblNow ADD COLUMN LimitMinutes INTEGER");
}

} // namespace

namespace migrations {

const std::vector<Step>& shopSteps() {
    static const std::vector<Step> steps = {
        {1, packageAmountsAsText}, {2, billTallies},  {3, billAuditTrail},
        {4, loginAttempts},        {5, billDays},     {6, usageMarking},
        {7, rangeIndexes},         {8, receiptPaper}, {9, userRights},
        {10, shiftTables},         {11, usageLimits},
    };
    return steps;
}

} // namespace migrations

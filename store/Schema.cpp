#include "store/Schema.h"

#include "store/BillAudit.h"
#include "store/BillTally.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/ServerSchema.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace {
// Keys compared as text ignore letter case; counters and bill money are stored as numbers, a
// package's charge and discount as the text typed. These are the tables at version 4, where a
// server's shop starts too; a fresh shop then takes the steps above it, so that it matches what
// the migrations make of an older one.
constexpr int kBaseVersion = serverschema::kFirstVersion;
const char* const kTables[] = {
    "CREATE TABLE tblSettings ("
    " ID TEXT COLLATE NOCASE PRIMARY KEY, Shopname TEXT, TP TEXT, Address1 TEXT, Address2 TEXT,"
    " CurrencyUnit TEXT, RoundPrice INTEGER, Discount TEXT, Firsttime TEXT,"
    " BillFooter1 TEXT, BillFooter2 TEXT,"
    " PrintShopName INTEGER, PrintAddress INTEGER, PrintTP INTEGER)",

    "CREATE TABLE tblClac ("
    " ID TEXT COLLATE NOCASE PRIMARY KEY, NowNo INTEGER NOT NULL, BillNo INTEGER NOT NULL,"
    " Package INTEGER NOT NULL)",

    "CREATE TABLE tblNow ("
    " ID INTEGER PRIMARY KEY, CustomerName TEXT NOT NULL, ComputerNo TEXT COLLATE NOCASE,"
    " Package TEXT COLLATE NOCASE, UsageFrom TEXT)",

    "CREATE TABLE tblComputers ("
    " ComputerNo TEXT COLLATE NOCASE PRIMARY KEY, ComputerStatus TEXT NOT NULL)",

    "CREATE TABLE tblPackages ("
    " ID INTEGER PRIMARY KEY, PackageName TEXT COLLATE NOCASE NOT NULL UNIQUE, Charge TEXT,"
    " PackageDiscount TEXT, PackageNotes TEXT)",

    // OneTimePassword holds only the hash of a mailed recovery password, with its expiry.
    "CREATE TABLE tblUsers ("
    " UserName TEXT COLLATE NOCASE PRIMARY KEY, Password TEXT NOT NULL, Email TEXT,"
    " SuperAdmin TEXT NOT NULL, OneTimePassword TEXT, OneTimeExpiry TEXT)",

    "CREATE TABLE tblBills ("
    " BillNo INTEGER PRIMARY KEY, Cashier TEXT COLLATE NOCASE, CustomerName TEXT COLLATE NOCASE,"
    " BillDate TEXT, BillTime TEXT, ComputerNo TEXT COLLATE NOCASE, Package TEXT COLLATE NOCASE,"
    " ChargeH REAL, StartTime TEXT, EndTime TEXT, UsageTime TEXT, Charge REAL,"
    " PackageDiscount REAL, PackageCharge REAL, OtherPurchases REAL, Total REAL, Discount REAL,"
    " SubTotal REAL, Cash REAL, Balance REAL, Reference TEXT)",

    "CREATE TABLE tblStatus ("
    " StatusDate TEXT PRIMARY KEY, Customers INTEGER NOT NULL, PackageNetCharge REAL,"
    " PackageDiscount REAL, PackageTotal REAL, OtherPurchases REAL, NetTotal REAL,"
    " Discount REAL, SubTotal REAL)",

    // Wrong passwords per typed name, so that a run of them makes the name wait.
    "CREATE TABLE tblLoginAttempts ("
    " UserName TEXT COLLATE NOCASE PRIMARY KEY, Failures INTEGER NOT NULL, WaitUntil TEXT)",

    "CREATE INDEX idxNowComputer ON tblNow (ComputerNo)",
    "CREATE INDEX idxNowPackage ON tblNow (Package)",
    "CREATE INDEX idxUsersSuperAdmin ON tblUsers (SuperAdmin)",
    "CREATE INDEX idxBillsCashier ON tblBills (Cashier)",
    "CREATE INDEX idxBillsCustomer ON tblBills (CustomerName)",
    "CREATE INDEX idxBillsDate ON tblBills (BillDate)",
    "CREATE INDEX idxBillsComputer ON tblBills (ComputerNo)",
    "CREATE INDEX idxBillsPackage ON tblBills (Package)",
};

// Every field the program reads, table by table; preparing the query proves they exist.
const char* const kExpectedColumns[] = {
    "SELECT ID, Shopname, TP, Address1, Address2, CurrencyUnit, RoundPrice, Discount, Firsttime,"
    " BillFooter1, BillFooter2, PrintShopName, PrintAddress, PrintTP FROM tblSettings",
    "SELECT ID, NowNo, BillNo, Package FROM tblClac",
    "SELECT ID, CustomerName, ComputerNo, Package, UsageFrom FROM tblNow",
    "SELECT ComputerNo, ComputerStatus FROM tblComputers",
    "SELECT ID, PackageName, Charge, PackageDiscount, PackageNotes FROM tblPackages",
    "SELECT UserName, Password, Email, SuperAdmin, OneTimePassword, OneTimeExpiry FROM tblUsers",
    "SELECT BillNo, Cashier, CustomerName, BillDate, BillTime, ComputerNo, Package, ChargeH,"
    " StartTime, EndTime, UsageTime, Charge, PackageDiscount, PackageCharge, OtherPurchases,"
    " Total, Discount, SubTotal, Cash, Balance, Reference FROM tblBills",
    "SELECT StatusDate, Customers, PackageNetCharge, PackageDiscount, PackageTotal,"
    " OtherPurchases, NetTotal, Discount, SubTotal FROM tblStatus",
};
} // namespace

namespace schema {

void createFresh(Database& db) {
    if (db.engine() == Database::Engine::Server) {
        Transaction transaction(db);
        serverschema::create(db);
        migrations::applySteps(db, kBaseVersion);
        migrations::setFileVersion(db, migrations::newestVersion());
        transaction.commit();
        return;
    }
    db.enableDurableWrites();
    Transaction transaction(db);
    for (const char* sql : kTables)
        db.execute(sql);
    billtally::create(db);
    billaudit::createTables(db);
    // A fresh shop: setup not yet done, amounts to 2 places, no discount, every receipt line on.
    db.execute("INSERT INTO tblSettings (ID, Shopname, TP, Address1, Address2, CurrencyUnit,"
               " RoundPrice, Discount, Firsttime, BillFooter1, BillFooter2, PrintShopName,"
               " PrintAddress, PrintTP) VALUES ('1', 'Internet Cafe', '(None)', '(None)',"
               " '(None)', 'Rs', 2, '0', '1', '(None)', '(None)', 1, 1, 1)");
    db.execute("INSERT INTO tblClac (ID, NowNo, BillNo, Package) VALUES ('1', 0, 0, 0)");
    migrations::applySteps(db, kBaseVersion);
    migrations::setFileVersion(db, migrations::newestVersion());
    transaction.commit();
}

void verify(Database& db) {
    for (const char* sql : kExpectedColumns) {
        if (db.engine() == Database::Engine::File) {
            Statement check(db, sql);
            continue;
        }
        // A server prepares a statement when it first runs; asked for no rows, it reads none.
        Statement check(db, (QByteArray(sql) + " LIMIT 0").constData());
        check.next();
    }
}

} // namespace schema

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class Database;

// An owner's folder holding tests/fixtures/shop-v0.mdb (a file made before schema versions) as
// Main_Data.mdb, with its key in Quillmere.ini beside it.
class OldShop {
public:
    OldShop();
    QString dir() const { return folder_.path(); }
    QString databasePath() const;
    static QString key();
    // A connection to `path` (the shop file when empty) with the fixture's key.
    std::unique_ptr<Database> open(const QString& path = QString()) const;

private:
    QTemporaryDir folder_;
};

// SHA-256 of a file's bytes; empty when there is no such file.
QByteArray fileDigest(const QString& path);
// The names of the files in `dir`, sorted.
QStringList filesIn(const QString& dir);

// Every row of `table` by its first column, each value with its storage type ("real:45.5",
// "text:45.50", "integer:5", "null"), so a changed type shows as plainly as a changed value.
QStringList typedRows(Database& db, const char* table);
// Every entry of sqlite_master ("type|name|table|sql") by name: the file's whole schema.
QStringList schemaRows(Database& db);
// The tables of every version of the shop file.
inline const char* const kShopTables[] = {"tblSettings", "tblClac",  "tblNow",   "tblComputers",
                                          "tblPackages", "tblUsers", "tblBills", "tblStatus"};

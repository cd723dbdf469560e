#pragma once

#include "store/Bills.h"
#include "store/Session.h"

#include <QDate>
#include <QStringList>

class Database;
class QAbstractItemModel;

// A bill of bill number `billNo` with every field filled (the checkout example: 90 minutes at
// 60 an hour, 10 % package discount, 5 % bill discount, 100 cash).
BillRecord sampleBill(qint64 billNo, const QDate& billDate = QDate(2024, 3, 1));

// The session of cashier "maria" as login leaves it, her account stored (once) with the rights
// every cashier starts with.
Session cashierSession(Database& db);

// Stores bills 1..count made by sampleBill, in one transaction.
void addSampleBills(Database& db, qint64 count);

// Bills 1..6, stored in a scrambled order, each with its own value in one searched field, most
// with a single quote: 2 Cashier "O'Brien"; 3 and 5 CustomerName "O'Neil"; 4 BillDate 3/2/24 and
// ComputerNo "PC'7"; 5 Package "Night 'n' Day". The others are sampleBill's (dated 3/1/24).
void addSearchBills(Database& db);

// A bill's fields as texts, for comparing whole records.
QStringList fieldsOf(const BillRecord& record);

// Today's totals as texts (empty when the day has no record), for before/after comparisons.
QStringList dayTotalsOf(Database& db, const QDate& day);

// The texts of one column of a list, after fetching every row.
QStringList columnTexts(QAbstractItemModel* model, int column);

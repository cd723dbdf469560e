#pragma once

#include "reports/ExportControl.h"
#include "reports/ReportTable.h"
#include "store/RangeBills.h"

#include <QDate>
#include <QIODevice>
#include <QStringList>

class Database;

// The bills of a range as CSV, one record per bill, for an accountant: every field of the bill,
// the day its date stands for, and its usage time in minutes.
namespace billscsv {

QStringList header();
QList<ReportCell> cells(const rangebills::RangeBill& bill);

// Writes the mark, the header and the bills of the range, oldest first, a page at a time, with
// progress in bills. False when cancelled. Throws StoreError when the bills cannot be read and
// ExportFailure when `out` cannot be written.
bool write(Database& db, const QDate& from, const QDate& to, QIODevice& out,
           const ExportControl& control);

} // namespace billscsv

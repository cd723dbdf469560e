#pragma once

#include "reports/ReportTable.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QStringList>

// CSV as RFC 4180 has it, in UTF-8: fields joined by commas, records ended by CR LF, a field
// quoted when it holds a comma, a quote, CR or LF, and quotes inside doubled.
namespace csv {

// Spreadsheets read a file without it in the system's own code page, which garbles "Zoë" and
// "€"; with it they read UTF-8. Readers that follow the RFC take it as part of the first field.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A text a spreadsheet would take for a formula (one starting with =, +, -, @, a tab or CR)
// gets a leading apostrophe, which keeps it a text. Numbers are written as they stand.
QByteArray record(const QList<ReportCell>& cells);
QByteArray header(const QStringList& names);

// The whole table: the mark, the header, the rows.
QByteArray document(const ReportTable& table);

// Writes all of `bytes`; throws ExportFailure with the device's error when it cannot.
void write(QIODevice& out, const QByteArray& bytes);

} // namespace csv

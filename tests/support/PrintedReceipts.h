#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Receipts printed through the default printer: the cups-pdf queue made by
// tests/setup-printer.sh, whose PDFs are read back as text with pdftotext.

// The PDFs the queue has written so far.
QSet<QString> printedPdfs();

// The non-empty lines, blanks collapsed, of the newest PDF not in `before` whose text holds
// `marker`; that PDF is then removed. Waits for the queue, at most two minutes (not at all once
// the test has failed); empty when none appeared.
QStringList waitForPrintedLines(const QSet<QString>& before, const QString& marker);

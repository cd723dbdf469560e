#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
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

// Every printed character in order, spaces left out: what wrapping may not change.
QString withoutSpaces(const QStringList& lines);

// One word as pdftotext places it, in points from the page's top left.
struct PrintedWord {
    QString text;
    QRectF box;
};

// A printed PDF as read back: its lines as waitForPrintedLines gives them, its pages and the
// first page's size (pdfinfo), and its words where they stand (pdftotext -bbox).
struct PrintedReceipt {
    QStringList lines;
    int pages = 0;
    QSizeF pageSize;
    QList<PrintedWord> words;
};

// As waitForPrintedLines, with the page and the words; no lines when none appeared.
PrintedReceipt waitForPrintedReceipt(const QSet<QString>& before, const QString& marker);

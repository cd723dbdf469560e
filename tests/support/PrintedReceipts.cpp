/*
 * Finds the PDFs that the cups-pdf queue writes and reads them back with the pdftotext and pdfinfo
 * tools. A test first takes printedPdfs() as a snapshot, then prints, then passes that snapshot to
 * waitForPrintedReceipt. The wait polls the folders from pdfFolders() until a PDF outside the
 * snapshot holds the marker. It then fills a PrintedReceipt from the text, from pdfinfo and from
 * the word boxes, and deletes the file. The only state shared between calls is those folders on
 * disk.
 */
#include "tests/support/PrintedReceipts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace {
// cups-pdf takes the job's user's home from the user database, whatever $HOME says.
QString jobUserHome() {
    // getpwuid returns null for a uid with no entry; in that case $HOME, through QDir::homePath,
    // is the fallback.
    const passwd* user = getpwuid(getuid());
    return user ? QFile::decodeName(user->pw_dir) : QDir::homePath();
}

// Where cups-pdf writes a job of this user: its configured Out folder, or the anonymous one.
QStringList pdfFolders() {
    QStringList folders;
    QFile config(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (config.open(QIODevice::ReadOnly)) {
        // Takes the first token after a leading "Out", so a line starting with '#' does not match;
        // "${HOME}/PDF" becomes "<job user's home>/PDF".
        static const QRegularExpression out(QStringLiteral("^\\s*Out\\s+(\\S+)"));
        for (const QByteArray& line : config.readAll().split('\n')) {
            const auto match = out.match(QString::fromUtf8(line));
            if (match.hasMatch())
                folders << match.captured(1).replace(QStringLiteral("${HOME}"), jobUserHome());
        }
    }
    // When the config is missing or has no Out line, the default folder, ~/PDF, is used.
    if (folders.isEmpty())
        folders << jobUserHome() + QStringLiteral("/PDF");
    // The anonymous folder is searched in every case.
    folders << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    return folders;
}

// A missing folder lists nothing. The search is not recursive and takes only regular *.pdf files.
QList<QFileInfo> pdfsIn(const QStringList& folders) {
    QList<QFileInfo> files;
    for (const QString& folder : folders)
        files << QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    return files;
}

QString toolOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // Returns empty after 30 s, or when the tool never started. The exit code is not checked.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path) {
    // -layout keeps columns where they stand, and "-" sends the text to stdout.
    return toolOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

void readPages(const QString& path, PrintedReceipt& receipt) {
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    // With no "Pages:" line the capture is empty and toInt gives 0. The size is in points.
    receipt.pages = pages.match(info).captured(1).toInt();
    const auto match = size.match(info);
    receipt.pageSize = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

void readWords(const QString& path, PrintedReceipt& receipt) {
    // The pattern expects the attributes in the order xMin, yMin, xMax, yMax. &amp; is decoded
    // last, so "&amp;lt;" ends as "&lt;", not "<".
    const QString boxes = toolOutput(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto match = it.next();
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        QString text = match.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        receipt.words.append({text, QRectF(topLeft, bottomRight)});
    }
}
} // namespace

QSet<QString> printedPdfs() {
    QSet<QString> files;
    for (const QFileInfo& info : pdfsIn(pdfFolders()))
        files.insert(info.absoluteFilePath());
    return files;
}

QStringList waitForPrintedLines(const QSet<QString>& before, const QString& marker) {
    return waitForPrintedReceipt(before, marker).lines;
}

PrintedReceipt waitForPrintedReceipt(const QSet<QString>& before, const QString& marker) {
    // 120000 ms is two minutes.
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && !QTest::currentTestFailed()) {
        QList<QFileInfo> fresh = pdfsIn(pdfFolders());
        fresh.removeIf(
            [&](const QFileInfo& info) { return before.contains(info.absoluteFilePath()); });
        // Newest first, so when several fresh PDFs hold the marker, the latest one wins.
        std::sort(fresh.begin(), fresh.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.lastModified() > b.lastModified();
        });
        for (const QFileInfo& info : fresh) {
            const QString path = info.absoluteFilePath();
            const QString text = pdfText(path);
            // PDFs without the marker stay and are read again on each poll.
            if (!text.contains(marker))
                continue;
            PrintedReceipt receipt;
            readPages(path, receipt);
            readWords(path, receipt);
            QFile::remove(path); // read; nothing to keep
            // simplified() collapses inner runs of blanks, so "Total     81" becomes "Total 81".
            for (const QString& line : text.split(u'\n')) {
                if (!line.trimmed().isEmpty())
                    receipt.lines << line.simplified();
            }
            return receipt;
        }
        // qWait runs the event loop, so the application keeps printing while the test waits.
        QTest::qWait(250);
    }
    // The default receipt: no lines, 0 pages, an empty size.
    return {};
}

QString withoutSpaces(const QStringList& lines) {
    // {"Sub Total", "76.95"} gives "SubTotal76.95".
    return lines.join(QString()).remove(u' ');
}

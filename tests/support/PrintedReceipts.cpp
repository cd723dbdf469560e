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
    const passwd* user = getpwuid(getuid());
    return user ? QFile::decodeName(user->pw_dir) : QDir::homePath();
}

// Where cups-pdf writes a job of this user: its configured Out folder, or the anonymous one.
QStringList pdfFolders() {
    QStringList folders;
    QFile config(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (config.open(QIODevice::ReadOnly)) {
        static const QRegularExpression out(QStringLiteral("^\\s*Out\\s+(\\S+)"));
        for (const QByteArray& line : config.readAll().split('\n')) {
            const auto match = out.match(QString::fromUtf8(line));
            if (match.hasMatch())
                folders << match.captured(1).replace(QStringLiteral("${HOME}"), jobUserHome());
        }
    }
    if (folders.isEmpty())
        folders << jobUserHome() + QStringLiteral("/PDF");
    folders << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    return folders;
}

QList<QFileInfo> pdfsIn(const QStringList& folders) {
    QList<QFileInfo> files;
    for (const QString& folder : folders)
        files << QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    return files;
}

QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
} // namespace

QSet<QString> printedPdfs() {
    QSet<QString> files;
    for (const QFileInfo& info : pdfsIn(pdfFolders()))
        files.insert(info.absoluteFilePath());
    return files;
}

QStringList waitForPrintedLines(const QSet<QString>& before, const QString& marker) {
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && !QTest::currentTestFailed()) {
        QList<QFileInfo> fresh = pdfsIn(pdfFolders());
        fresh.removeIf(
            [&](const QFileInfo& info) { return before.contains(info.absoluteFilePath()); });
        std::sort(fresh.begin(), fresh.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.lastModified() > b.lastModified();
        });
        for (const QFileInfo& info : fresh) {
            const QString text = pdfText(info.absoluteFilePath());
            if (!text.contains(marker))
                continue;
            QFile::remove(info.absoluteFilePath()); // read; nothing to keep
            QStringList lines;
            for (const QString& line : text.split(u'\n')) {
                if (!line.trimmed().isEmpty())
                    lines << line.simplified();
            }
            return lines;
        }
        QTest::qWait(250);
    }
    return {};
}

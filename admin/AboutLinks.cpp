/*
 * Supplies the About window's six link areas, each pairing an object name with a page and a
 * tooltip, and builds the local address of the help page kept beside the program.
 */
#include "admin/AboutLinks.h"

#include "shell/Maker.h"

#include <QDir>

// The window matches areas by objectName, so the names Label1 to Label6 and their order must agree
// with the form; the fifth entry takes its address from kSupportAddress, read as Latin-1.
QList<AboutLink> aboutLinks() {
    return {
        {QStringLiteral("Label1"), QUrl(QStringLiteral("https://social.example/brackwell-lab")),
         QStringLiteral("Find Brackwell Lab on Social")},
        {QStringLiteral("Label2"), QUrl(QStringLiteral("https://microblog.example/@brackwelllab")),
         QStringLiteral("Follow Brackwell Lab on Microblog")},
        {QStringLiteral("Label3"),
         QUrl(QStringLiteral("https://social.example/pages/brackwell-lab")),
         QStringLiteral("Like Brackwell Lab's page")},
        {QStringLiteral("Label4"), QUrl(QStringLiteral("https://video.example/c/brackwell-lab")),
         QStringLiteral("Follow the Brackwell Lab channel")},
        {QStringLiteral("Label5"), QUrl(QString::fromLatin1(kSupportAddress)),
         QStringLiteral("Brackwell Lab Support Center")},
        {QStringLiteral("Label6"), QUrl(QStringLiteral("https://www.brackwell-lab.example")),
         QStringLiteral("Visit Brackwell Lab Website")},
    };
}

// Joins Help.html onto programDir and turns the path into a file URL; whether the file exists is
// not checked.
QUrl helpDocument(const QString& programDir) {
    return QUrl::fromLocalFile(QDir(programDir).filePath(QStringLiteral("Help.html")));
}

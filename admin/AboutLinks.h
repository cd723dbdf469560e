#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The maker's pages behind the six areas of the About window, Label1 to Label6 in order.
struct AboutLink {
    QString objectName;
    QUrl url;
    QString toolTip;
};

QList<AboutLink> aboutLinks();

// The cashiers' help page beside the program.
QUrl helpDocument(const QString& programDir);

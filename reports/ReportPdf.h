#pragma once

#include "reports/ExportControl.h"
#include "reports/RangeReport.h"

#include <QIODevice>
#include <QImage>
#include <QList>
#include <QString>

// A chart as the Reports window rendered it.
struct ReportChart {
    QString title;
    QImage image;
};

// What the PDF report shows.
struct ReportDocument {
    QString shopName;
    QString currencyUnit;
    RangeReport report;
    QList<ReportChart> charts;
};

namespace reportpdf {

// Writes the report on A4 pages: the shop's name and the range, the eight figures of the day's
// report added up over the range, the charts, then each breakdown table; "Page n of m" at the foot
// of each page. A table row or a chart is never cut by a page's end; a table that goes on over
// a page repeats its header. Progress is in pages. False when cancelled, the output unfinished;
// throws ExportFailure when the PDF cannot be started.
bool write(const ReportDocument& document, QIODevice& out, const ExportControl& control);

} // namespace reportpdf

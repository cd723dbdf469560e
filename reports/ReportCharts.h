#pragma once

#include "reports/RangeReport.h"

#include <QImage>
#include <QSize>

class QChart;

// The report's charts. Each call makes a new chart the caller owns (a QChartView takes it).
namespace reportcharts {
// Income as bars: per day, or per month when the range is longer than two months.
QChart* income(const RangeReport& report);
// Each package's share of the sub total; the smallest past the seventh are one "Other" slice.
QChart* packageShare(const RangeReport& report);
// Bills saved in each hour of the day: how busy the café is.
QChart* usageByHour(const RangeReport& report);
// Sub total per cashier or computer, largest first (at most twelve bars).
QChart* cashierIncome(const RangeReport& report);
QChart* computerIncome(const RangeReport& report);

// The chart laid out at `size` and drawn on an image of `pixelRatio` times as many pixels, sharp
// on paper with the text as large as on screen; takes ownership of `chart`.
QImage render(QChart* chart, const QSize& size, qreal pixelRatio = 1);
} // namespace reportcharts

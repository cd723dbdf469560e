/*
 * Builds Qt Charts charts from a RangeReport and renders them to images. Each bar chart goes
 * through bars(), which sets up one bar set, a category axis and a value axis from zero. income()
 * and usageByHour() hand bars() a second axis that stands under the bars in place of the category
 * names. packageShare() builds a pie with a legend instead, and render() lays any finished chart
 * out in a scene of its own and paints it onto a white image.
 */
#include "reports/ReportCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPieSeries>
#include <QValueAxis>
#include <algorithm>

namespace {

// Daily bars while from.daysTo(to) is below this: a range of 62 days, first to last, has daysTo 61
// and stays daily; one of 63 days turns monthly.
constexpr int kMonthsFromDays = 62;
// Entries of report.packages at an index below this get their own slice; later ones go into Other.
constexpr int kPackageSlices = 7;
constexpr int kMostBars = 12;
constexpr int kFullSizeLabels = 8;
constexpr int kDateTicks = 7;

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// Bars over named categories, with a value axis that starts at zero. Names of many bars would be
// cut short; a `scale` given stands under the bars in their place.
QChart* bars(const QString& title, const QString& setName, const QStringList& categories,
             const QList<qreal>& values, bool horizontal = false, QAbstractAxis* scale = nullptr) {
    QChart* chart = newChart(title);
    auto* set = new QBarSet(setName);
    set->append(values);
    QAbstractBarSeries* series =
        horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    auto* amounts = new QValueAxis;
    amounts->setMin(0);
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(names, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(amounts, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(amounts);
    // Many labels fit under their bars only small.
    if (categories.size() > kFullSizeLabels) {
        QFont small = names->labelsFont();
        // A 10 point label font becomes 7.5 points.
        small.setPointSizeF(small.pointSizeF() * 0.75);
        names->setLabelsFont(small);
    }
    if (scale) {
        names->setLabelsVisible(false);
        // The scale is added to the chart but not attached to the series, so it only draws its
        // labels and ticks along the bottom, spanning the plot.
        chart->addAxis(scale, Qt::AlignBottom);
    }
    // Bars all at zero leave no range to round; the axis then shows 0 to 1.
    if (std::any_of(values.cbegin(), values.cend(), [](qreal value) { return value > 0; })) {
        // Nice numbers may move both bounds, so the minimum is set back to zero after them.
        amounts->applyNiceNumbers();
        amounts->setMin(0);
    } else {
        amounts->setRange(0, 1);
    }
    return chart;
}

QChart* shareBars(const QString& title, const QList<rangetotals::Share>& shares) {
    QStringList names;
    QList<qreal> values;
    // Largest at the top: a horizontal series draws its first category at the bottom.
    for (qsizetype i = std::min<qsizetype>(shares.size(), kMostBars) - 1; i >= 0; --i) {
        names << (shares[i].value.isEmpty() ? QStringLiteral("(none)") : shares[i].value);
        values << shares[i].subTotal;
    }
    return bars(title, QStringLiteral("Sub Total"), names, values, true);
}

} // namespace

namespace reportcharts {

QChart* income(const RangeReport& report) {
    const QLocale english(QLocale::English);
    QStringList days;
    QList<qreal> values;
    if (report.from.daysTo(report.to) < kMonthsFromDays) {
        // Every day of the range has its bar, a day without bills an empty one.
        QMap<QString, qreal> taken;
        for (const DayTotalsRecord& day : report.days)
            taken[day.StatusDate] = day.SubTotal;
        for (QDate day = report.from; day <= report.to; day = day.addDays(1)) {
            days << day.toString(Qt::ISODate);
            values << taken.value(day.toString(Qt::ISODate));
        }
        auto* scale = new QDateTimeAxis;
        // Ending at the start of the day after the last, so each day's bar spans its own day on
        // the scale.
        scale->setRange(report.from.startOfDay(), report.to.addDays(1).startOfDay());
        scale->setFormat(QStringLiteral("d/M"));
        // One tick per day boundary up to the cap: 3 days give 4 ticks, 30 days give 7.
        scale->setTickCount(int(std::min<qsizetype>(days.size() + 1, kDateTicks)));
        scale->setGridLineVisible(false);
        return bars(QStringLiteral("Income per day"), QStringLiteral("Sub Total"), days, values,
                    false, scale);
    }
    // Every month of the range has its bar, under a date scale: short month names would be cut.
    QMap<QString, qreal> months;
    for (const DayTotalsRecord& day : report.days)
        months[day.StatusDate.left(7)] += day.SubTotal;
    const QDate firstMonth(report.from.year(), report.from.month(), 1);
    // An exclusive end bound: a range from mid-January to early April gives four bars, January to
    // April.
    const QDate afterLast = QDate(report.to.year(), report.to.month(), 1).addMonths(1);
    for (QDate month = firstMonth; month < afterLast; month = month.addMonths(1)) {
        days << month.toString(QStringLiteral("yyyy-MM"));
        values << months.value(month.toString(QStringLiteral("yyyy-MM")));
    }
    const bool oneYear = report.from.year() == report.to.year();
    auto* scale = new QDateTimeAxis;
    scale->setRange(firstMonth.startOfDay(), afterLast.startOfDay());
    scale->setFormat(oneYear ? QStringLiteral("MMM") : QStringLiteral("MMM yy"));
    scale->setTickCount(int(std::min<qsizetype>(days.size() + 1, kDateTicks)));
    scale->setGridLineVisible(false);
    const QString title = oneYear ? QStringLiteral("Income per month, %1").arg(report.from.year())
                                  : QStringLiteral("Income per month");
    return bars(title, QStringLiteral("Sub Total"), days, values, false, scale);
}

QChart* packageShare(const RangeReport& report) {
    QChart* chart = newChart(QStringLiteral("Share by package"));
    auto* pie = new QPieSeries;
    qreal other = 0;
    for (qsizetype i = 0; i < report.packages.size(); ++i) {
        const rangetotals::Share& share = report.packages[i];
        // Zero or negative shares get no slice and add nothing to Other.
        if (share.subTotal <= 0)
            continue;
        // The index counts every entry of report.packages, skipped ones included.
        if (i < kPackageSlices)
            pie->append(share.value.isEmpty() ? QStringLiteral("(none)") : share.value,
                        share.subTotal);
        else
            other += share.subTotal;
    }
    if (other > 0)
        pie->append(QStringLiteral("Other"), other);
    // Labels are rewritten once every slice is in, since a slice's percentage is of the whole
    // series.
    for (QPieSlice* slice : pie->slices()) {
        slice->setLabel(
            QStringLiteral("%1 %2%")
                .arg(slice->label())
                .arg(QLocale(QLocale::English).toString(slice->percentage() * 100, 'f', 1)));
    }
    // Names in a legend beside the pie: labels on the slices would be cut short.
    pie->setPieSize(0.8);
    chart->addSeries(pie);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->show();
    return chart;
}

QChart* usageByHour(const RangeReport& report) {
    QStringList hours;
    QList<qreal> bills;
    for (int hour = 0; hour < 24; ++hour) {
        hours << QString::number(hour);
        bills << qreal(report.hours.bills[hour]);
    }
    auto* scale = new QValueAxis;
    // Half a unit either side centres value i on the i-th bar.
    scale->setRange(-0.5, 23.5);
    scale->setTickType(QValueAxis::TicksDynamic);
    scale->setTickAnchor(0);
    // Anchored at 0 every 3 hours, the labels read 0, 3, ..., 21.
    scale->setTickInterval(3);
    scale->setLabelFormat(QStringLiteral("%.0f"));
    scale->setGridLineVisible(false);
    return bars(QStringLiteral("Bills by hour of the day"), QStringLiteral("Bills"), hours, bills,
                false, scale);
}

QChart* cashierIncome(const RangeReport& report) {
    return shareBars(QStringLiteral("Sub total by cashier"), report.cashiers);
}

QChart* computerIncome(const RangeReport& report) {
    return shareBars(QStringLiteral("Sub total by computer"), report.computers);
}

QImage render(QChart* chart, const QSize& size, qreal pixelRatio) {
    // A scene of its own: the chart is laid out without a window being shown.
    QGraphicsScene scene;
    // The scene takes the chart and deletes it when the scene goes out of scope at return.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // Activating the layout places the axes and plot area at the new size before painting.
    if (QGraphicsLayout* layout = chart->layout())
        layout->activate();
    // Size × pixelRatio pixels, drawn in `size` coordinates through the device pixel ratio: at
    // ratio 2 a 600×400 chart fills 1200×800 pixels.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace reportcharts

/*
 * Builds a Qt chart over time whose date axis drives the rest. Each change of the date range, of a
 * series' visibility or of the room for marks runs follow(), which refills every series from the
 * caller's figures thinned to the days in view, refits the amount and rate axes and relabels the
 * dates. Pointer positions from the view draw a crosshair snapped to a whole day and a tooltip of
 * the values there.
 */
#include "TimeChart.h"

#include "ChartParts.h"
#include "ChartView.h"
#include "core/charts/ChartReadout.h"
#include "core/charts/ChartTicks.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QGraphicsLineItem>
#include <QLineSeries>
#include <QToolTip>

#include <algorithm>
#include <set>

namespace {

// These category axes carry only tick labels, each placed at its value rather than between values.
QCategoryAxis* newTickAxis(const QString& title = {}) {
    auto* axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

// Clears every old label, restarts the categories at the axis minimum, then adds each tick at the
// position the converter gives: asIs for values, dayPosition for days.
void setTicks(QCategoryAxis* axis, const std::vector<Tick>& ticks, qreal (*position)(double)) {
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(axis->min());
    for (const Tick& tick : ticks)
        axis->append(tick.label, position(tick.at));
}

qreal asIs(double value) { return value; }
qreal dayPosition(double day) { return chartX(qint64(day)); }

// How many pixels apart the points of a thinned line are at most.
constexpr int PixelsABucket = 2;
// Room a mark's label needs, so labels never crowd into "…".
constexpr qreal PixelsADateMark = 90;
constexpr qreal PixelsAValueMark = 36;

} // namespace

// The crosshair is created as a graphics child of the chart; the rate axis stays hidden until a
// rate series is attached.
TimeChart::TimeChart(ChartView* view)
    : QObject(view), m_view(view), m_chart(newChart()), m_dateAxis(newTickAxis()),
      m_amountAxis(newTickAxis(QStringLiteral("Amount"))), m_rateAxis(newTickAxis(QStringLiteral("Rate"))),
      m_crosshair(new QGraphicsLineItem(m_chart)) {
    m_chart->addAxis(m_dateAxis, Qt::AlignBottom);
    m_chart->addAxis(m_amountAxis, Qt::AlignLeft);
    m_chart->addAxis(m_rateAxis, Qt::AlignRight);
    m_rateAxis->setVisible(false);
    m_crosshair->setZValue(10);
    m_crosshair->hide();
    // Zooming changes this range, so every zoom refills and refits the chart through follow().
    connect(m_dateAxis, &QValueAxis::rangeChanged, this, &TimeChart::follow);
    // A taller or wider chart has room for more marks, a smaller one for fewer.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        // Because the connection is queued, the size check runs after the chart finishes the
        // change; follow() runs only when the mark counts would differ.
        if (marksRoom() != m_marksRoom)
            follow();
    }, Qt::QueuedConnection);
    connect(view, &ChartView::pointed, this, &TimeChart::showReadout);
    // Rubber-band zoom chooses dates only; follow() refits the value axes instead.
    view->setRubberBand(QChartView::HorizontalRubberBand);
}

void TimeChart::attach(QAbstractSeries* series, Scale scale) {
    m_chart->addSeries(series);
    series->attachAxis(m_dateAxis);
    series->attachAxis(axis(scale));
    if (scale == Scale::Rate)
        m_rateAxis->setVisible(true);
    // A line shown or hidden from the legend changes what the axes must hold.
    connect(series, &QAbstractSeries::visibleChanged, this, &TimeChart::follow);
}

QLineSeries* TimeChart::newSeries(const ChartLine& figures, const QString& name, Scale scale, const QPen& pen) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(pen);
    // The series stays empty until follow() fills it from these figures.
    m_lines.push_back({series, &figures, scale, name});
    return series;
}

QLineSeries* TimeChart::addLine(const ChartLine& figures, const QString& name, Scale scale, const QPen& pen) {
    QLineSeries* series = newSeries(figures, name, scale, pen);
    attach(series, scale);
    toggleFromLegend(m_chart, {series});
    return series;
}

void TimeChart::addRuns(const std::vector<ChartLine>& runs, const QString& name, Scale scale, const QPen& pen) {
    QList<QAbstractSeries*> group;
    for (const ChartLine& run : runs) {
        QLineSeries* series = newSeries(run, name, scale, pen);
        // A one-point run would draw no segment, so its point is shown instead.
        series->setPointsVisible(run.size() == 1);
        attach(series, scale);
        group << series;
    }
    toggleFromLegend(m_chart, group);
}

void TimeChart::addBand(const GainBand& band, const QString& name, const QColor& colour) {
    // Both edges start empty; follow() fills them with points thinned to the days in view.
    auto* series = new QAreaSeries(new QLineSeries, new QLineSeries);
    series->setName(name);
    series->setBrush(colour);
    series->setPen(Qt::NoPen);
    m_bands.push_back({series, &band});
    attach(series, Scale::Amount);
    toggleFromLegend(m_chart, {series});
}

void TimeChart::show() {
    m_view->showChart(m_chart);
}

// Each line's front and back are taken as its first and last day, and bands are not counted. Lines
// over days 10–20 and 5–15 give 5–20.
std::optional<std::pair<qint64, qint64>> TimeChart::allDays() const {
    std::optional<std::pair<qint64, qint64>> days;
    for (const Line& line : m_lines) {
        if (line.figures->empty())
            continue;
        const qint64 first = line.figures->front().day;
        const qint64 last = line.figures->back().day;
        days = days ? std::pair{std::min(days->first, first), std::max(days->second, last)} : std::pair{first, last};
    }
    return days;
}

// showDays(10, 20) sets the axis from day 9 to day 21 in chart x.
void TimeChart::showDays(qint64 fromDay, qint64 toDay) {
    // A day's margin each side, so a single point still has a width.
    m_dateAxis->setRange(chartX(fromDay - 1), chartX(toDay + 1));
}

std::pair<qint64, qint64> TimeChart::daysShown() const {
    return {dayOfChartX(m_dateAxis->min()), dayOfChartX(m_dateAxis->max())};
}

// A plot 450 by 200 pixels gives 450/90 = 5 date marks and 200/36 = 5 value marks, clamped to 2–8
// dates and 2–7 values.
TimeChart::MarksRoom TimeChart::marksRoom() const {
    const QRectF plot = m_chart->plotArea();
    // Before the first layout the plot has no size yet: the usual room.
    if (plot.width() < 1 || plot.height() < 1)
        return {8, 7};
    return {std::clamp(int(plot.width() / PixelsADateMark), 2, 8), std::clamp(int(plot.height() / PixelsAValueMark), 2, 7)};
}

// A call made while follow() is running returns at once, so signals raised by its own axis and
// series changes do not start it again.
void TimeChart::follow() {
    if (m_following)
        return;
    m_following = true;
    m_marksRoom = marksRoom();
    const auto [from, to] = daysShown();
    // A plot 1400 pixels wide gives 700 buckets; narrower plots still get 500.
    const int buckets = std::max(500, int(m_chart->plotArea().width()) / PixelsABucket);
    // Replaces a series' points with the chosen indexes of its figures, each day mapped to chart
    // x.
    auto fill = [](QLineSeries* series, const ChartLine& figures, const std::vector<std::size_t>& places) {
        QList<QPointF> points;
        points.reserve(qsizetype(places.size()));
        for (const std::size_t place : places)
            points.append({chartX(figures[place].day), figures[place].value});
        series->replace(points);
    };
    for (const Line& line : m_lines)
        fill(line.series, *line.figures, thinnedPlaces(*line.figures, from, to, buckets));
    for (const Band& band : m_bands) {
        // Both edges keep the same days, or the band would join unlike points.
        std::set<std::size_t> places;
        // The indexes kept for either edge are merged, sorted and unique, and used for both edges.
        for (const ChartLine* edge : {&band.figures->top, &band.figures->bottom})
            for (const std::size_t place : thinnedPlaces(*edge, from, to, buckets))
                places.insert(place);
        const std::vector<std::size_t> kept(places.begin(), places.end());
        fill(band.series->upperSeries(), band.figures->top, kept);
        fill(band.series->lowerSeries(), band.figures->bottom, kept);
    }
    fit(Scale::Amount, from, to);
    fit(Scale::Rate, from, to);
    markDates(from, to);
    m_following = false;
}

// Widens one span from every visible line on this scale over the given days, and for amounts also
// from both edges of each visible band. With nothing to include, the axis keeps its old range and
// marks.
void TimeChart::fit(Scale scale, qint64 fromDay, qint64 toDay) {
    std::optional<ValueSpan> span;
    auto include = [&span](const std::optional<ValueSpan>& part) {
        if (part) {
            widen(span, part->low);
            widen(span, part->high);
        }
    };
    for (const Line& line : m_lines)
        if (line.scale == scale && line.series->isVisible())
            include(spanOf(*line.figures, fromDay, toDay));
    if (scale == Scale::Amount)
        for (const Band& band : m_bands)
            if (band.series->isVisible()) {
                include(spanOf(band.figures->top, fromDay, toDay));
                include(spanOf(band.figures->bottom, fromDay, toDay));
            }
    if (!span)
        return;
    // Rate marks carry a " %" suffix; the mark count comes from the room that follow() stored.
    const ValueScale marks = valueScale(span->low, span->high, QLocale(),
                                        scale == Scale::Rate ? QStringLiteral(" %") : QString(), m_marksRoom.values);
    QCategoryAxis* valueAxis = axis(scale);
    valueAxis->setRange(marks.low, marks.high);
    setTicks(valueAxis, marks.ticks, asIs);
}

void TimeChart::markDates(qint64 fromDay, qint64 toDay) {
    setTicks(m_dateAxis, dateTicks(fromDay, toDay, QLocale(), m_marksRoom.dates), dayPosition);
}

void TimeChart::showReadout(const QPointF& at) {
    const QRectF plot = m_chart->plotArea();
    // A pointer outside the plot, including the leave position before the origin, or a chart
    // without lines, hides both the crosshair and the tooltip.
    if (!plot.contains(at) || m_lines.empty()) {
        m_crosshair->hide();
        QToolTip::hideText();
        return;
    }
    // Any line serves for mapping, since all share the date axis. The pointer's x becomes a whole
    // day and then a position again, so the crosshair sits on that day rather than on the pointer.
    const qint64 day = dayOfChartX(m_chart->mapToValue(at, m_lines.front().series).x());
    const qreal x = m_chart->mapToPosition(QPointF(chartX(day), 0), m_lines.front().series).x();
    m_crosshair->setPen(QPen(m_dateAxis->labelsColor(), 1, Qt::DashLine));
    m_crosshair->setLine(x, plot.top(), x, plot.bottom());
    m_crosshair->show();
    // Amounts first, the gain after them, then rates.
    std::vector<SeriesReading> readings;
    auto readLines = [&](Scale scale) {
        // Nameless lines, hidden lines and lines with no value on that day are left out.
        for (const Line& line : m_lines)
            if (line.scale == scale && !line.name.isEmpty() && line.series->isVisible())
                if (const std::optional<double> value = valueAt(*line.figures, day))
                    readings.push_back({line.name, *value, scale == Scale::Rate});
    };
    readLines(Scale::Amount);
    for (const Band& band : m_bands) {
        const auto top = valueAt(band.figures->top, day);
        const auto bottom = valueAt(band.figures->bottom, day);
        // A band reads as its width: a top of 1200 over a bottom of 1000 gives 200.
        if (band.series->isVisible() && top && bottom)
            readings.push_back({band.series->name(), *top - *bottom, false});
    }
    readLines(Scale::Rate);
    QToolTip::showText(QCursor::pos(), readoutText(day, readings), m_view);
}

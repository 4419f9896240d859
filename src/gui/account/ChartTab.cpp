#include "ChartTab.h"

#include "core/program/AppContext.h"
#include "gui/widgets/ChartParts.h"
#include "core/charts/ChartSummaries.h"
#include "gui/widgets/ChartView.h"
#include "ui_ChartTab.h"

#include <QAreaSeries>
#include <QChart>
#include <QCursor>
#include <QDate>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

namespace {

// A tenth of a span around it, so no point sits on the frame.
std::pair<double, double> padded(const GrowthSeries::Span& span) {
    const double margin = std::max((span.high - span.low) / 10, std::max(std::fabs(span.high), 1.0) / 100);
    return {span.low - margin, span.high + margin};
}

constexpr int MostPointsShown = 200;
// How far from a balance, in pixels, the pointer still tells its figures.
constexpr qreal TooltipReach = 12;

// Neighbouring periods share a checked balance: one stepped line each run.
std::vector<ChartLine> periodRuns(const std::vector<PeriodSegment>& periods) {
    std::vector<ChartLine> runs;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if (i == 0 || periods[i].fromDay != periods[i - 1].toDay)
            runs.emplace_back();
        runs.back().push_back({periods[i].fromDay, periods[i].rate});
        runs.back().push_back({periods[i].toDay, periods[i].rate});
    }
    return runs;
}

} // namespace

ChartTab::ChartTab(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ChartTab>()), m_context(context),
      m_view(new ChartView(context.dialogs, this)) {
    m_ui->setupUi(this);
    m_view->setObjectName(QStringLiteral("growthChart"));
    m_view->setAccessibleName(QStringLiteral("Growth chart"));
    m_view->setImageName(QStringLiteral("growth.png"));
    m_ui->layout->addWidget(m_view, 1);
    setTabOrder(m_ui->resetZoomButton, m_view);
    m_ui->rangeBox->addItems({QStringLiteral("All"), QStringLiteral("10 years"), QStringLiteral("5 years"),
                              QStringLiteral("1 year")});
    connect(m_ui->rangeBox, &QComboBox::currentIndexChanged, this, &ChartTab::showRange);
    connect(m_ui->resetZoomButton, &QPushButton::clicked, this, &ChartTab::showRange);
    connect(m_view, &ChartView::resetRequested, this, &ChartTab::showRange);
    connect(m_view, &ChartView::pointed, this, &ChartTab::showTooltip);
}

ChartTab::~ChartTab() = default;

void ChartTab::load() {
    m_series = GrowthSeries::read(*m_context.database, m_context.currentAccountKey);
    const bool empty = m_series.balances.empty();
    m_ui->hintLabel->setVisible(empty);
    m_view->setVisible(!empty);
    for (QWidget* control : {static_cast<QWidget*>(m_ui->rangeBox), static_cast<QWidget*>(m_ui->resetZoomButton)})
        control->setEnabled(!empty);
    draw();
}

void ChartTab::draw() {
    QChart* chart = newChart();
    m_dateAxis = newDateAxis();
    m_amountAxis = newValueAxis(QStringLiteral("Amount"));
    m_rateAxis = newValueAxis(QStringLiteral("Rate"), QStringLiteral("%.1f %"));
    chart->addAxis(m_dateAxis, Qt::AlignBottom);
    chart->addAxis(m_amountAxis, Qt::AlignLeft);
    chart->addAxis(m_rateAxis, Qt::AlignRight);
    m_drawn.clear();
    auto add = [&](QAbstractSeries* series, QValueAxis* valueAxis) {
        chart->addSeries(series);
        series->attachAxis(m_dateAxis);
        series->attachAxis(valueAxis);
    };
    auto line = [this](const ChartLine& figures, const QString& name) {
        auto* series = new QLineSeries;
        series->setName(name);
        m_drawn.push_back({series, &figures});
        return series;
    };

    m_balanceLine.clear();
    for (const BalancePoint& p : m_series.balances)
        m_balanceLine.push_back({p.day, p.balance.toDouble()});
    m_periodRuns = periodRuns(m_series.periods);
    if (!m_series.invested.empty()) {
        auto* gain = new QAreaSeries(line(m_balanceLine, QString()), line(m_series.invested, QString()));
        gain->setName(QStringLiteral("Gain"));
        gain->setBrush(QColor(46, 160, 67, 60));
        gain->setPen(Qt::NoPen);
        add(gain, m_amountAxis);
        QLineSeries* invested = line(m_series.invested, QStringLiteral("Invested"));
        invested->setPen(QPen(QColor(90, 90, 90), 2));
        add(invested, m_amountAxis);
    }
    m_balanceSeries = line(m_balanceLine, QStringLiteral("Balance"));
    m_balanceSeries->setPen(QPen(QColor(31, 119, 180), 2));
    add(m_balanceSeries, m_amountAxis);

    auto addRuns = [&](const std::vector<ChartLine>& runs, const QString& name, const QPen& pen) {
        QList<QAbstractSeries*> group;
        for (const ChartLine& run : runs) {
            QLineSeries* series = line(run, name);
            series->setPen(pen);
            series->setPointsVisible(run.size() == 1);
            add(series, m_rateAxis);
            group << series;
        }
        return group;
    };
    const auto startRates = addRuns(m_series.startRates, QStringLiteral("Start rate"), QPen(QColor(214, 39, 40), 1.5));
    const auto periodRates = addRuns(m_periodRuns, QStringLiteral("Period rate"), QPen(QColor(148, 103, 189), 2));
    for (QAbstractSeries* series : chart->series())
        if (!startRates.contains(series) && !periodRates.contains(series))
            toggleFromLegend(chart, {series});
    toggleFromLegend(chart, startRates);
    toggleFromLegend(chart, periodRates);
    m_rateAxis->setVisible(!startRates.isEmpty() || !periodRates.isEmpty());
    connect(m_dateAxis, &QDateTimeAxis::rangeChanged, this, [this] {
        if (!m_settingRange)
            fillLines();
    });
    m_view->showChart(chart);
    m_view->setAccessibleDescription(growthSummary(m_series));
    showRange();
}

void ChartTab::fillLines() {
    const qint64 from = dayOfChartX(qreal(m_dateAxis->min().toMSecsSinceEpoch()));
    const qint64 to = dayOfChartX(qreal(m_dateAxis->max().toMSecsSinceEpoch()));
    // A bucket every two pixels; before the chart is laid out, as many as a
    // common screen has.
    const int buckets = std::max(500, int(m_view->chart()->plotArea().width()) / 2);
    for (const Drawn& drawn : m_drawn) {
        QList<QPointF> points;
        for (const ChartPoint& p : thinned(*drawn.line, from, to, buckets))
            points.append({chartX(p.day), p.value});
        drawn.series->replace(points);
    }
    // Points are told apart only while there are few.
    m_balanceSeries->setPointsVisible(m_balanceSeries->count() <= MostPointsShown);
}

void ChartTab::showRange() {
    if (m_series.balances.empty())
        return;
    // The axes move over empty lines and the lines fill once: every move
    // recomputes what the lines hold.
    for (const Drawn& drawn : m_drawn)
        drawn.series->clear();
    m_settingRange = true;
    m_view->chart()->zoomReset();
    qint64 first = m_series.balances.front().day;
    qint64 last = m_series.balances.back().day;
    if (!m_series.invested.empty()) {
        first = std::min(first, m_series.invested.front().day);
        last = std::max(last, m_series.invested.back().day);
    }
    static const int years[] = {0, 10, 5, 1};
    const int range = std::max(0, m_ui->rangeBox->currentIndex());
    if (years[range] != 0)
        first = std::max(first, QDate::fromJulianDay(last).addYears(-years[range]).toJulianDay());
    // A day's margin each side, so a single balance still has a width.
    m_dateAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(chartX(first - 1))),
                         QDateTime::fromMSecsSinceEpoch(qint64(chartX(last + 1))));
    if (const auto span = m_series.amountSpan(first, last)) {
        const auto [low, high] = padded(*span);
        m_amountAxis->setRange(low, high);
        m_amountAxis->applyNiceNumbers();
    }
    if (const auto span = m_series.rateSpan(first, last)) {
        const auto [low, high] = padded(*span);
        m_rateAxis->setRange(low, high);
        m_rateAxis->applyNiceNumbers();
    }
    m_settingRange = false;
    fillLines();
}

void ChartTab::showTooltip(const QPointF& at) {
    QChart* chart = m_view->chart();
    const BalancePoint* nearest =
        m_balanceSeries && chart->plotArea().contains(at)
            ? m_series.nearest(dayOfChartX(chart->mapToValue(at, m_balanceSeries).x()))
            : nullptr;
    const QPointF point =
        nearest ? chart->mapToPosition(QPointF(chartX(nearest->day), nearest->balance.toDouble()), m_balanceSeries)
                : QPointF();
    if (!nearest || std::fabs(point.x() - at.x()) > TooltipReach) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), growthTooltip(*nearest), m_view);
}

/*
 * Draws the current account's growth chart. load reads the stored entries, builds the growth
 * series, replays the benchmark over the same entries, and then shows either the hint label or the
 * chart. draw builds a new TimeChart from those cached values, with amounts on one scale and rates
 * on the other, and finishes by applying the range in the box. showRange is also called by the
 * range box, Reset Zoom and the view's reset request, so resetting a zoom returns to the chosen
 * range. load must run before draw, because draw reads the series and benchmark line that load
 * fills.
 */
#include "ChartTab.h"

#include "core/charts/ChartSummaries.h"
#include "core/program/AppContext.h"
#include "gui/widgets/ChartView.h"
#include "gui/widgets/TimeChart.h"
#include "ui_ChartTab.h"

#include <QDate>
#include <QLineSeries>

#include <algorithm>

namespace {

// Balance markers are hidden above this many points, so a long history draws as a plain line.
constexpr int MostPointsShown = 200;

// Neighbouring periods share a checked balance: one stepped line each run.
std::vector<ChartLine> periodRuns(const std::vector<PeriodSegment>& periods) {
    std::vector<ChartLine> runs;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        // A new run starts at the first period and wherever a period does not begin on the day the
        // previous one ended. For example, periods 1–5 and 5–9 share one run, while 1–5 and 6–9
        // give two, so no line bridges a gap.
        if (i == 0 || periods[i].fromDay != periods[i - 1].toDay)
            runs.emplace_back();
        // Each period adds its start and end day at the same rate, which draws it as a flat step.
        runs.back().push_back({periods[i].fromDay, periods[i].rate});
        runs.back().push_back({periods[i].toDay, periods[i].rate});
    }
    return runs;
}

} // namespace

ChartTab::ChartTab(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ChartTab>()), m_context(context),
      m_view(new ChartView(context.dialogs, this)) {
    // The view is parented to this tab and added after setupUi with stretch 1, so it takes the
    // spare room below the controls.
    m_ui->setupUi(this);
    m_view->setObjectName(QStringLiteral("growthChart"));
    m_view->setAccessibleName(QStringLiteral("Growth chart"));
    m_view->setImageName(QStringLiteral("growth.png"));
    m_ui->layout->addWidget(m_view, 1);
    setTabOrder(m_ui->resetZoomButton, m_view);
    m_ui->rangeBox->addItems({QStringLiteral("All"), QStringLiteral("10 years"), QStringLiteral("5 years"),
                              QStringLiteral("1 year")});
    // All three triggers call showRange, which takes no arguments and reads the box's current
    // index itself.
    connect(m_ui->rangeBox, &QComboBox::currentIndexChanged, this, &ChartTab::showRange);
    connect(m_ui->resetZoomButton, &QPushButton::clicked, this, &ChartTab::showRange);
    connect(m_view, &ChartView::resetRequested, this, &ChartTab::showRange);
}

ChartTab::~ChartTab() = default;

void ChartTab::load() {
    const std::vector<RateEntry> entries = AccountEntries(*m_context.database, m_context.currentAccountKey).rows();
    m_series = GrowthSeries::of(entries);
    // The benchmark points are converted to doubles so they can share the balance line's amount
    // scale.
    const BenchmarkReplay benchmark = replayBenchmark(*m_context.database, entries, m_context.benchmark);
    m_benchmarkLine.clear();
    for (const Benchmark::Point& p : benchmark.points)
        m_benchmarkLine.push_back({p.day, p.benchmark.toDouble()});
    m_benchmarkName = QStringLiteral("Benchmark ") + benchmark.name;
    // Only a missing balance hides the chart. The hint then says whether the account has no
    // entries at all or has entries without a balance.
    const bool empty = m_series.balances.empty();
    m_ui->hintLabel->setText(entries.empty()
                                 ? QStringLiteral("No entries yet. Enter a balance on the Entries tab to see the "
                                                  "account grow.")
                                 : QStringLiteral("This account has no balance yet. Enter one on the Entries tab to "
                                                  "see it grow."));
    m_ui->hintLabel->setVisible(empty);
    m_view->setVisible(!empty);
    // Range and Reset Zoom are disabled while nothing is drawn.
    for (QWidget* control : {static_cast<QWidget*>(m_ui->rangeBox), static_cast<QWidget*>(m_ui->resetZoomButton)})
        control->setEnabled(!empty);
    draw();
}

void ChartTab::draw() {
    // Each draw deletes the previous chart and builds a new one, so no series from an earlier load
    // remains.
    delete m_chart;
    m_chart = new TimeChart(m_view);
    using Scale = TimeChart::Scale;
    // The period runs are kept in a member before being handed to addRuns.
    m_periodRuns = periodRuns(m_series.periods);
    QLineSeries* balance = m_chart->addLine(m_series.balanceLine, QStringLiteral("Balance"), Scale::Amount,
                                            QPen(QColor(31, 119, 180), 2));
    balance->setPointsVisible(m_series.balanceLine.size() <= MostPointsShown);
    // Invested, benchmark, gain and time-weighted lines are skipped when empty, while both rate
    // runs are always added.
    if (!m_series.invested.empty())
        m_chart->addLine(m_series.invested, QStringLiteral("Invested"), Scale::Amount, QPen(QColor(90, 90, 90), 2));
    if (!m_benchmarkLine.empty())
        m_chart->addLine(m_benchmarkLine, m_benchmarkName, Scale::Amount,
                         QPen(QColor(255, 127, 14), 1.5, Qt::DashLine));
    if (!m_series.gain.top.empty())
        m_chart->addBand(m_series.gain, QStringLiteral("Gain"), QColor(46, 160, 67, 60));
    m_chart->addRuns(m_series.startRates, QStringLiteral("Start rate"), Scale::Rate, QPen(QColor(214, 39, 40), 1.5));
    m_chart->addRuns(m_periodRuns, QStringLiteral("Period rate"), Scale::Rate, QPen(QColor(148, 103, 189), 2));
    if (!m_series.timeWeighted.empty())
        m_chart->addLine(m_series.timeWeighted, QStringLiteral("Time-weighted return"), Scale::Rate,
                         QPen(QColor(23, 190, 207), 1.5, Qt::DotLine));
    m_chart->show();
    // Screen readers get a text summary of the series in place of the picture.
    m_view->setAccessibleDescription(growthSummary(m_series));
    showRange();
}

void ChartTab::showRange() {
    // allDays gives no value before any chart exists, and in that case nothing is changed.
    const auto days = m_chart ? m_chart->allDays() : std::nullopt;
    if (!days || m_series.balances.empty())
        return;
    auto [first, last] = *days;
    // Indexed by the box position in Range order, where 0 means no limit.
    static const int years[] = {0, 10, 5, 1};
    // The max guards against -1 when the box has no current item.
    const int range = std::max(0, m_ui->rangeBox->currentIndex());
    if (years[range] != 0)
        first = std::max(first, QDate::fromJulianDay(last).addYears(-years[range]).toJulianDay());
    m_chart->showDays(first, last);
}

#pragma once

#include "core/charts/GrowthSeries.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ChartTab;
}
class ChartView;
class TimeChart;
struct AppContext;

// The chart tab: the account's balances, invested capital and gain, and what
// its flows would have become in the benchmark, with the start and period
// rates and the time-weighted return on a second axis; drawn from the stored
// entries.
class ChartTab : public QWidget {
    Q_OBJECT
public:
    enum Range { All = 0, TenYears = 1, FiveYears = 2, OneYear = 3 };

    explicit ChartTab(AppContext& context, QWidget* parent = nullptr);
    ~ChartTab() override;

    void load();
    const GrowthSeries& series() const { return m_series; }
    ChartView* view() const { return m_view; }
    TimeChart* timeChart() const { return m_chart; }

private:
    void draw();
    // The chosen range, as the chart first shows it and Reset Zoom again.
    void showRange();

    std::unique_ptr<Ui::ChartTab> m_ui;
    AppContext& m_context;
    ChartView* m_view;
    TimeChart* m_chart = nullptr;
    GrowthSeries m_series;
    std::vector<ChartLine> m_periodRuns;
    ChartLine m_benchmarkLine;
    QString m_benchmarkName;
};

#pragma once

#include "core/charts/GrowthSeries.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ChartTab;
}
class ChartView;
class QAbstractSeries;
class QChart;
class QLineSeries;
class QValueAxis;
class QDateTimeAxis;
struct AppContext;

// The chart tab: the account's balances, invested capital and gain, with
// the start and period rates on a second axis, drawn from the stored entries.
class ChartTab : public QWidget {
    Q_OBJECT
public:
    enum Range { All = 0, TenYears = 1, FiveYears = 2, OneYear = 3 };

    explicit ChartTab(AppContext& context, QWidget* parent = nullptr);
    ~ChartTab() override;

    void load();
    const GrowthSeries& series() const { return m_series; }
    ChartView* view() const { return m_view; }

private:
    // A drawn line and the figures it shows.
    struct Drawn {
        QLineSeries* series;
        const ChartLine* line;
    };

    void draw();
    void showRange();
    // Each line thinned to the days shown, so a long account draws fast.
    void fillLines();
    // The figures of the balance nearest the pointer, when it is near one.
    void showTooltip(const QPointF& at);

    std::unique_ptr<Ui::ChartTab> m_ui;
    AppContext& m_context;
    ChartView* m_view;
    GrowthSeries m_series;
    ChartLine m_balanceLine;
    std::vector<ChartLine> m_periodRuns;
    std::vector<Drawn> m_drawn;
    QLineSeries* m_balanceSeries = nullptr;
    bool m_settingRange = false;
    QDateTimeAxis* m_dateAxis = nullptr;
    QValueAxis* m_amountAxis = nullptr;
    QValueAxis* m_rateAxis = nullptr;
};

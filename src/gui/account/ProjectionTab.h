#pragma once

#include "core/charts/ProjectionSeries.h"
#include "core/projection/ProjectionForm.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ProjectionTab;
}
class ChartView;
class TimeChart;
class QStandardItemModel;
class QStatusBar;
struct AppContext;

// The projection tab: where the account is heading, by month or by year.
class ProjectionTab : public QWidget {
    Q_OBJECT
public:
    ProjectionTab(AppContext& context, QStatusBar* status, QWidget* parent = nullptr);
    ~ProjectionTab() override;

    // Empties the grid and presets the boxes from the account.
    void load();
    void makeProjection();
    ChartView* chartView() const { return m_chart; }

private:
    ProjectionForm form() const;
    void show(const ProjectionForm& form);
    void formatGrid();
    void clearResults();
    void changeYear(int by);
    void drawChart(const std::vector<BalanceProjection::Row>& rows, const QDate& startDate);
    // Every month of the projection, as first drawn and after Reset Zoom.
    void showAll();

    std::unique_ptr<Ui::ProjectionTab> m_ui;
    AppContext& m_context;
    QStatusBar* m_status;
    QStandardItemModel* m_model;
    ChartView* m_chart;
    TimeChart* m_timeChart = nullptr;
    ProjectionSeries m_series; // what the chart draws
};

#pragma once

#include "core/charts/BalanceBars.h"
#include "core/charts/ChartLine.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ConsolidatedScreen;
}
class ChartView;
class QStandardItem;
class QStandardItemModel;
class SortDirection;
class TimeChart;
struct AppContext;

// The consolidated screen: every account's latest balance in one currency
// with the net balance of the marked ones, and the detail items of all.
class ConsolidatedScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { Balance = 0, Detail = 1 };
    enum ChartKind { ByAccount = 0, ByCurrency = 1, OverTime = 2 };

    explicit ConsolidatedScreen(AppContext& context, QWidget* parent = nullptr);
    ~ConsolidatedScreen() override;

    int currentTab() const;
    void refreshBalanceGrid();
    void searchDetails();
    ChartView* chartView() const { return m_chart; }
    TimeChart* timeChart() const { return m_timeChart; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillCurrencyBox();
    void currencyPicked();
    void markToggled(QStandardItem* item);
    void showHint();
    // The chart of the kind chosen, of the balances listed.
    void drawChart();
    void drawBars(const std::vector<BalanceBar>& bars, bool byCurrency);
    void drawHistory();
    // As first drawn, and after Reset Zoom.
    void showWholeHistory();

    std::unique_ptr<Ui::ConsolidatedScreen> m_ui;
    AppContext& m_context;
    QStandardItemModel* m_balances;
    QStandardItemModel* m_details;
    ChartView* m_chart;
    TimeChart* m_timeChart = nullptr;
    // What the chart draws: the latest balances and the net balance over time.
    QString m_code;
    std::vector<Currencies::BalanceRow> m_rows;
    Currencies::NetBalance m_net;
    ChartLine m_history;
    std::unique_ptr<SortDirection> m_detailDirection;
    std::unique_ptr<SortDirection> m_balanceDirection;
    bool m_loading = false;
};

#pragma once

#include "core/charts/BalanceBars.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ConsolidatedScreen;
}
class ChartView;
class QStandardItem;
class QStandardItemModel;
class SortDirection;
struct AppContext;

// The consolidated screen: every account's latest balance in one currency
// with the net balance of the marked ones, and the detail items of all.
class ConsolidatedScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { Balance = 0, Detail = 1 };

    explicit ConsolidatedScreen(AppContext& context, QWidget* parent = nullptr);
    ~ConsolidatedScreen() override;

    int currentTab() const;
    void refreshBalanceGrid();
    void searchDetails();
    ChartView* chartView() const { return m_chart; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillCurrencyBox();
    void currencyPicked();
    void markToggled(QStandardItem* item);
    void showHint();
    void drawChart(const std::vector<BalanceBar>& bars, const QString& code);

    std::unique_ptr<Ui::ConsolidatedScreen> m_ui;
    AppContext& m_context;
    QStandardItemModel* m_balances;
    QStandardItemModel* m_details;
    ChartView* m_chart;
    std::unique_ptr<SortDirection> m_detailDirection;
    std::unique_ptr<SortDirection> m_balanceDirection;
    bool m_loading = false;
};

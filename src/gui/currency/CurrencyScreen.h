/*
 * Declares the currency screen, a widget with an Accounts tab and a Rates tab whose Tab values
 * match the tab indexes returned by currentTab. Its grids are rebuilt from the database, and
 * closed is emitted when the window is closed.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CurrencyScreen;
}
class QStandardItemModel;
class QTableView;
class SortDirection;
struct AppContext;

// The currency screen: each account's currency, and the conversion rates.
class CurrencyScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { Accounts = 0, Rates = 1 };

    explicit CurrencyScreen(AppContext& context, QWidget* parent = nullptr);
    ~CurrencyScreen() override;

    int currentTab() const;
    void refreshCurrencyGrid();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadAccounts();
    void setEditing(int grid, bool on);
    void accountEdited(int row, int column);
    void rateEdited(int row);

    std::unique_ptr<Ui::CurrencyScreen> m_ui;
    AppContext& m_context;
    QStandardItemModel* m_accounts;
    QStandardItemModel* m_rates;
    std::unique_ptr<SortDirection> m_direction;
    bool m_loading = false;
};

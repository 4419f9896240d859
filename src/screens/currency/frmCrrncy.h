/*
 * Declares the currency screen. The Tab values are the tab widget's page numbers, as returned by
 * currentTab. RefreshCurrencyGrid is public and rebuilds the rate grid from the database.
 * m_loading marks reloads, so that model changes made while filling are not taken for user edits.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmCrrncy;
}
class QStandardItemModel;
class QTableView;
class SortDirection;
class frmMDI;
struct AppContext;

// The currency screen: each account's currency, and the conversion rates.
class frmCrrncy : public QWidget {
    Q_OBJECT
public:
    enum Tab { Accounts = 0, Rates = 1 };

    frmCrrncy(AppContext& context, frmMDI& mdi, QWidget* parent = nullptr);
    ~frmCrrncy() override;

    int currentTab() const;
    void RefreshCurrencyGrid();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadAccounts();
    void setEditing(int grid, bool on);
    void accountEdited(int row, int column);
    void rateEdited(int row);

    std::unique_ptr<Ui::frmCrrncy> m_ui;
    AppContext& m_context;
    frmMDI& m_mdi;
    QStandardItemModel* m_accounts;
    QStandardItemModel* m_rates;
    std::unique_ptr<SortDirection> m_direction;
    bool m_loading = false;
};

#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmConsolidated;
}
class QStandardItem;
class QStandardItemModel;
class SortDirection;
class frmMDI;
struct AppContext;

// The consolidated screen: every account's latest balance in one currency
// with the net balance of the marked ones, and the detail items of all.
class frmConsolidated : public QWidget {
    Q_OBJECT
public:
    enum Tab { Balance = 0, Detail = 1 };

    frmConsolidated(AppContext& context, frmMDI& mdi, QWidget* parent = nullptr);
    ~frmConsolidated() override;

    int currentTab() const;
    void RefreshByAccountGrid();
    void SearchDetails();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillCurrencyCombo();
    void currencyPicked();
    void markToggled(QStandardItem* item);
    void showHint();

    std::unique_ptr<Ui::frmConsolidated> m_ui;
    AppContext& m_context;
    frmMDI& m_mdi;
    QStandardItemModel* m_balances;
    QStandardItemModel* m_details;
    std::unique_ptr<SortDirection> m_detailDirection;
    std::unique_ptr<SortDirection> m_balanceDirection;
    bool m_loading = false;
};

#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmTamarindledger;
}
class EntryTab;
class RateTab;
class ProjectionTab;
class frmMDI;
class clsAccount;
struct AppContext;

// The account screen: one account at a time, its entries, rates and
// projection, and the account commands of the main window's menu.
class frmTamarindledger : public QWidget {
    Q_OBJECT
public:
    enum Tab { Entries = 0, Rates = 1, Projection = 2 };

    frmTamarindledger(AppContext& context, frmMDI& mdi, QWidget* parent = nullptr);
    ~frmTamarindledger() override;

    void RefreshAccounts();
    // Rebuilds the Open Account submenu; returns the account to show.
    int CreateDynamicMenu();
    void OpenAccount(int menuIndex);
    void StartNewAccount();
    void SaveNewAccountFromScreen();
    void DeleteCurrentAccount();
    void LoadAccount();
    void RefreshRateData();
    // The closing questions; false when the user keeps the screen open.
    bool QueryUnload();

    int currentTab() const;
    EntryTab* entryTab() const { return m_entryTab; }
    RateTab* rateTab() const { return m_rateTab; }
    ProjectionTab* projectionTab() const { return m_projectionTab; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isNewAccount() const;
    void LoadTab(int tab);
    void tabSwitched(int tab);
    void LoadAccountCurrency(bool editable);
    void setMenus(bool saveEnabled);
    bool saveNewAccount();
    void setStatus(const QString& text);

    std::unique_ptr<Ui::frmTamarindledger> m_ui;
    AppContext& m_context;
    frmMDI& m_mdi;
    std::unique_ptr<clsAccount> m_accounts;
    EntryTab* m_entryTab;
    RateTab* m_rateTab;
    ProjectionTab* m_projectionTab;
    int m_shownTab = Entries;
    bool m_closing = false;
};

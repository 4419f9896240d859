#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AccountScreen;
}
class EntryTab;
class RateTab;
class ProjectionTab;
class MainWindow;
class AccountRegistry;
struct AppContext;

// The account screen: one account at a time, its entries, rates and
// projection, and the account commands of the main window's menu.
class AccountScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { Entries = 0, Rates = 1, Projection = 2 };

    AccountScreen(AppContext& context, MainWindow& mdi, QWidget* parent = nullptr);
    ~AccountScreen() override;

    void refreshAccounts();
    // Rebuilds the Open Account submenu; returns the account to show.
    int listAccounts();
    void openAccount(int menuIndex);
    void startNewAccount();
    void saveNewAccountFromScreen();
    void deleteCurrentAccount();
    void loadAccount();
    void refreshRates();
    // The closing questions; false when the user keeps the screen open.
    bool askBeforeClose();

    int currentTab() const;
    EntryTab* entryTab() const { return m_entryTab; }
    RateTab* rateTab() const { return m_rateTab; }
    ProjectionTab* projectionTab() const { return m_projectionTab; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isNewAccount() const;
    void loadTab(int tab);
    void tabSwitched(int tab);
    void loadAccountCurrency(bool editable);
    void setMenus(bool saveEnabled);
    bool saveNewAccount();
    void setStatus(const QString& text);

    std::unique_ptr<Ui::AccountScreen> m_ui;
    AppContext& m_context;
    MainWindow& m_mdi;
    std::unique_ptr<AccountRegistry> m_accounts;
    EntryTab* m_entryTab;
    RateTab* m_rateTab;
    ProjectionTab* m_projectionTab;
    int m_shownTab = Entries;
    bool m_closing = false;
};

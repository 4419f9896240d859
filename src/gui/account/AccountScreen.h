#pragma once

#include "core/accounts/AccountRegistry.h"

#include <QWidget>

#include <memory>

namespace Ui {
class AccountScreen;
}
class EntryTab;
class RateTab;
class ProjectionTab;
class ChartTab;
struct AppContext;

// The account screen: one account at a time, its entries, rates and
// projection, and the account commands of the main window's menu, whose
// state it announces through its signals.
class AccountScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { Entries = 0, Rates = 1, Projection = 2, Chart = 3 };

    explicit AccountScreen(AppContext& context, QWidget* parent = nullptr);
    ~AccountScreen() override;

    // Shows the last visited account; call once the signals are connected.
    void start();
    void refreshAccounts();
    // Announces the saved accounts; returns the account to show.
    int listAccounts();
    void openAccount(int accountKey);
    void startNewAccount();
    // File > Undo Last Import: asks, then puts the entries back as they were.
    void undoLastImport();
    bool canUndoImport() const;
    // Settles an entry being typed; false when the user keeps typing.
    bool settleTyping();
    // The account shown opens first next time (a new, unsaved one does not).
    void recordLastVisited();
    void saveNewAccountFromScreen();
    void deleteCurrentAccount();
    void loadAccount();
    void refreshRates();
    // The rates of the entry selected on the Rates tab, explained.
    void explainRate();
    // Entries of a CSV file into the account shown, after the user saw
    // what each line does.
    void importEntries(const QString& path);
    // The account's entries as CSV, or as a journal for a path ending in
    // .journal or .ledger.
    void exportEntries(const QString& path);
    // The closing questions; false when the user keeps the screen open.
    bool askBeforeClose();

    int currentTab() const;
    EntryTab* entryTab() const { return m_entryTab; }
    RateTab* rateTab() const { return m_rateTab; }
    ProjectionTab* projectionTab() const { return m_projectionTab; }
    ChartTab* chartTab() const { return m_chartTab; }

signals:
    void accountListChanged(const QList<ListedAccount>& accounts);
    // The account now shown (-1: the unsaved new account).
    void accountMarked(int accountKey);
    // Whether the unsaved new account is shown, which decides the account commands.
    void accountCommandsChanged(bool newAccountUnsaved);
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isNewAccount() const;
    void loadTab(int tab);
    void tabSwitched(int tab);
    // What the status bar says of a tab when it is shown.
    static QString tabHint(int tab);
    void showAccountCurrency();
    void currencyPicked();
    void setMenus(bool saveEnabled);
    bool saveNewAccount();
    void setStatus(const QString& text);

    std::unique_ptr<Ui::AccountScreen> m_ui;
    AppContext& m_context;
    std::unique_ptr<AccountRegistry> m_accounts;
    EntryTab* m_entryTab;
    RateTab* m_rateTab;
    ProjectionTab* m_projectionTab;
    ChartTab* m_chartTab;
    int m_shownTab = Entries;
    bool m_closing = false;
    static inline const QString DefaultCurrency = QStringLiteral("USD");
    // The currency the unsaved new account gets when it is saved.
    QString m_newAccountCurrency = DefaultCurrency;
};

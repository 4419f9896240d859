/*
 * The account window: a tab widget with entry, rate, projection and chart tabs, a currency box and
 * a status bar. The account shown is m_context.currentAccountKey. An unsaved new account is
 * AccountRegistry's placeholder, and its currency waits in m_newAccountCurrency until it is saved.
 * Switching account or tab away from entries, importing and closing all first need the entry tab's
 * settleTyping to succeed. loadAccount reloads only the entries tab; the other tabs read the
 * account when they are shown.
 */
#include "AccountScreen.h"

#include "ChartTab.h"
#include "EntryTab.h"
#include "ImportDialog.h"
#include "ProjectionTab.h"
#include "RateTab.h"
#include "core/accounts/AccountRegistry.h"
#include "core/currency/Currencies.h"
#include "core/currency/CurrencyEdits.h"
#include "core/exchange/EntryExport.h"
#include "core/exchange/ImportUndo.h"
#include "core/program/AppContext.h"
#include "core/program/WholeFile.h"
#include "core/program/Program.h"
#include "core/rates/RateWriter.h"
#include "gui/widgets/ScrollingTabs.h"
#include "ui_AccountScreen.h"

#include <QCloseEvent>
#include <QDir>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStatusBar>

// The tabs are added in the order that the Entries, Rates, Projection and Chart constants used by
// loadTab, tabHint and setCurrentIndex stand for; the two have to stay in step.
AccountScreen::AccountScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AccountScreen>()), m_context(context),
      m_accounts(std::make_unique<AccountRegistry>(*context.database, context.dialogs)) {
    m_ui->setupUi(this);
    m_entryTab = new EntryTab(context, m_ui->statusBar, this);
    m_rateTab = new RateTab(context, m_ui->statusBar, this);
    m_projectionTab = new ProjectionTab(context, m_ui->statusBar, this);
    m_chartTab = new ChartTab(context, this);
    m_ui->tabs->addTab(m_entryTab, QStringLiteral("&Entries"));
    m_ui->tabs->addTab(m_rateTab, QStringLiteral("&Rates"));
    m_ui->tabs->addTab(m_projectionTab, QStringLiteral("&Projection"));
    m_ui->tabs->addTab(m_chartTab, QStringLiteral("&Growth Chart"));
    makeTabsScroll(m_ui->tabs);
    connect(m_ui->tabs, &QTabWidget::currentChanged, this, &AccountScreen::tabSwitched);
    connect(m_entryTab, &EntryTab::refreshRequested, this, &AccountScreen::refreshRates);
    // The currency list is filled only here, at construction.
    m_ui->currencyBox->addItems(Currencies(*context.database).currencyCodes());
    // activated is sent only on a user's choice, not on setCurrentIndex, so showAccountCurrency
    // never triggers a change.
    connect(m_ui->currencyBox, &QComboBox::activated, this, &AccountScreen::currencyPicked);
}

void AccountScreen::start() {
    m_context.detailsActive = false;
    refreshAccounts();
    setStatus(tabHint(Entries));
    // Nothing that writes has the keyboard before the user picks it.
    m_entryTab->focusEntries();
}

AccountScreen::~AccountScreen() = default;

void AccountScreen::setStatus(const QString& text) { m_ui->statusBar->showMessage(text); }

bool AccountScreen::isNewAccount() const { return m_accounts->isPlaceholder(m_context.currentAccountKey); }

int AccountScreen::currentTab() const { return m_ui->tabs->currentIndex(); }

void AccountScreen::setMenus(bool saveEnabled) { emit accountCommandsChanged(saveEnabled); }

// Drops any placeholder and shows the last visited account, or the first one. With no accounts, a
// placeholder is created so the screen always has an account, and saving it is enabled.
void AccountScreen::refreshAccounts() {
    m_accounts->discardPlaceholder();
    m_context.currentAccountKey = listAccounts();
    setMenus(false);
    if (m_context.currentAccountKey == -1) {
        setWindowTitle(AccountRegistry::NewAccountCaption);
        setMenus(true);
        m_context.currentAccountKey = m_accounts->createPlaceholder();
        m_newAccountCurrency = DefaultCurrency;
    }
    setWindowTitle(m_accounts->nameOf(m_context.currentAccountKey));
    loadAccount();
}

// If several accounts are marked last visited, the last in the list wins. The result is -1 only
// when the list is empty.
int AccountScreen::listAccounts() {
    const QList<ListedAccount> accounts = m_accounts->listed();
    int lastVisited = -1;
    for (const ListedAccount& account : accounts) {
        if (account.lastVisited) {
            lastVisited = account.key;
            setWindowTitle(account.name);
        }
    }
    emit accountListChanged(accounts);
    if (lastVisited != -1)
        return lastVisited;
    return accounts.isEmpty() ? -1 : accounts.first().key;
}

void AccountScreen::openAccount(int key) {
    // Picking the account already shown only marks it again.
    if (key == m_context.currentAccountKey) {
        emit accountMarked(key);
        return;
    }
    // While typing is unsettled, the list's selection is put back on the current account.
    if (!m_entryTab->settleTyping()) {
        emit accountMarked(m_context.currentAccountKey);
        return;
    }
    // Asks only when the placeholder already holds entries; answering No switches without saving
    // it.
    if (isNewAccount() && RateWriter::hasEntries(*m_context.database, AccountRegistry::Placeholder) &&
        m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes,
                                   programTitle(), QStringLiteral("Do you want to save the new account?")}) ==
            Dialogs::Answer::Yes) {
        saveNewAccount();
    }
    setMenus(false);
    // Marked before the key changes, so the list and the screen move together.
    emit accountMarked(key);
    m_context.currentAccountKey = key;
    setWindowTitle(m_accounts->nameOf(key));
    loadAccount();
}

void AccountScreen::startNewAccount() {
    if (!m_entryTab->settleTyping())
        return;
    // Any earlier placeholder is dropped, so only one exists; accountMarked(-1) then leaves no
    // listed account selected.
    m_accounts->discardPlaceholder();
    m_context.currentAccountKey = m_accounts->createPlaceholder();
    setMenus(true);
    setWindowTitle(AccountRegistry::NewAccountCaption);
    m_newAccountCurrency = DefaultCurrency;
    loadAccount();
    emit accountMarked(-1);
}

bool AccountScreen::saveNewAccount() {
    if (!m_accounts->saveNewAccount(m_newAccountCurrency))
        return false;
    // Refreshes the list so the new account appears; the key it returns is not used, so the shown
    // account stays.
    listAccounts();
    return true;
}

void AccountScreen::saveNewAccountFromScreen() {
    if (!m_entryTab->settleTyping() || !saveNewAccount())
        return;
    setMenus(false);
    setWindowTitle(m_accounts->nameOf(m_context.currentAccountKey));
    loadAccount();
}

void AccountScreen::deleteCurrentAccount() {
    // Refreshes only when the deletion went through, falling back to the last visited or first
    // account.
    if (m_accounts->deleteAccount(m_context.currentAccountKey))
        refreshAccounts();
}

void AccountScreen::loadAccount() {
    setStatus(QString()); // an outcome told for the account shown before no longer applies
    showAccountCurrency();
    // An unfinished entry is cancelled rather than carried over to another account.
    if (m_entryTab->mode() != EntryTab::Mode::Browse)
        m_entryTab->cancelEntry();
    // The other tabs read the account when they are shown.
    if (currentTab() != Entries)
        m_ui->tabs->setCurrentIndex(Entries);
    else
        loadTab(Entries);
}

void AccountScreen::loadTab(int tab) {
    switch (tab) {
    case Entries:
        m_entryTab->loadEntries();
        break;
    case Rates:
        m_rateTab->load();
        break;
    case Projection:
        m_projectionTab->load();
        break;
    case Chart:
        m_chartTab->load();
        break;
    default:
        break;
    }
}

QString AccountScreen::tabHint(int tab) {
    static const QString hints[] = {
        QStringLiteral("Enter investment and balance. Rate is calculated for the balance based on all the prior "
                       "investments since the account started."),
        QStringLiteral("This tab shows all the information in the first tab. Rate with check shows the rate "
                       "between two checked balances."),
        QStringLiteral("Based on balance, rate and no. of years, make a future projection. Periodic investment "
                       "and tax can also be included."),
        QStringLiteral("The balance, the invested capital and the rates over time. Click a legend entry to hide or "
                       "show its line.")};
    // tab must be one of the four tab constants; the array has no other entries.
    return hints[tab];
}

void AccountScreen::tabSwitched(int tab) {
    setStatus(QString());
    // On failure the tab snaps back with signals blocked, so tabSwitched is not entered again and
    // m_shownTab stays Entries.
    if (m_shownTab == Entries && tab != Entries && !m_entryTab->settleTyping()) {
        const QSignalBlocker quiet(m_ui->tabs);
        m_ui->tabs->setCurrentIndex(Entries);
        return;
    }
    m_shownTab = tab;
    setStatus(tabHint(tab));
    loadTab(tab);
}

void AccountScreen::refreshRates() {
    m_entryTab->refreshRates();
    // The rates tab reloads at once only while it is visible; otherwise it reads the account when
    // shown.
    if (currentTab() == Rates)
        m_rateTab->load();
}

void AccountScreen::explainRate() {
    // Switching first loads the rate tab through tabSwitched, so the explanation has rows to work
    // on.
    m_ui->tabs->setCurrentIndex(Rates);
    m_rateTab->explainSelectedRate();
}

void AccountScreen::importEntries(const QString& path) {
    if (!m_entryTab->settleTyping())
        return;
    ImportDialog dialog(m_context, m_context.currentAccountKey, path, this);
    // The dialog may be cancelled while it reads in its constructor, and then it is never
    // executed; its result is then not Accepted, so nothing is reloaded.
    if (!dialog.readingCancelled())
        dialog.exec();
    if (dialog.readingCancelled())
        setStatus(QStringLiteral("The import was cancelled; nothing has been imported."));
    if (dialog.result() != QDialog::Accepted)
        return;
    loadAccount();
    // Example: 1 gives "1 entry has been imported.", while 3 gives "3 entries have been
    // imported.".
    setStatus(dialog.written() == 1 ? QStringLiteral("1 entry has been imported.")
                                    : QStringLiteral("%1 entries have been imported.").arg(dialog.written()));
}

void AccountScreen::exportEntries(const QString& path) {
    // The extension, matched case-sensitively, picks the format: ".journal" or ".ledger" gives
    // journal text, and anything else gives CSV.
    const bool journal = path.endsWith(QLatin1String(".journal")) || path.endsWith(QLatin1String(".ledger"));
    QString problem = m_context.paths.refusalToWrite(path);
    try {
        if (problem.isEmpty()) {
            const QByteArray text = (journal ? EntryExport::journal(*m_context.database, m_context.currentAccountKey)
                                             : EntryExport::csv(*m_context.database, m_context.currentAccountKey))
                                        .toUtf8();
            // QSaveFile replaces the target only on commit, so a failed export leaves an existing
            // file untouched.
            QSaveFile file(path);
            if (!openToWriteWhole(file) || file.write(text) != text.size() || !file.commit())
                problem = QStringLiteral("%1; choose another folder, or make room on the disk").arg(file.errorString());
        }
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The entries were not exported"));
        return;
    } catch (const std::overflow_error&) {
        // An overflowing running total becomes a message instead of escaping the screen.
        problem = QStringLiteral("a running total is beyond what an amount can hold");
    }
    if (!problem.isEmpty()) {
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                   QStringLiteral("The entries could not be exported to %1: %2.")
                                       .arg(QDir::toNativeSeparators(path), problem)});
        return;
    }
    setStatus(QStringLiteral("The entries have been exported to %1.").arg(QDir::toNativeSeparators(path)));
}

bool AccountScreen::canUndoImport() const {
    // Queries the database each time it is called.
    return ImportUndo::offer(*m_context.database, m_context.currentAccountKey).has_value();
}

void AccountScreen::undoLastImport() {
    if (!m_entryTab->settleTyping())
        return;
    const std::optional<ImportUndo::Offer> offer = ImportUndo::offer(*m_context.database, m_context.currentAccountKey);
    if (!offer) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                   QStringLiteral("There is no import to undo for this account, or its entries have "
                                                  "changed since.")});
        return;
    }
    // The default answer is No, so an accidental Enter undoes nothing.
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
                                   QStringLiteral("Undo the last import into %1? %2 Those it added are removed, "
                                                  "those it replaced are put back as they were.")
                                       .arg(windowTitle(), offer->told())}) != Dialogs::Answer::Yes)
        return;
    // On false nothing is reloaded and no status is shown.
    if (!ImportUndo::undo(*m_context.database, m_context.log, m_context.currentAccountKey))
        return;
    loadAccount();
    setStatus(QStringLiteral("The last import has been undone."));
}

void AccountScreen::showAccountCurrency() {
    // A new account shows the choice held in memory, not a stored value.
    const QString code = isNewAccount() ? m_newAccountCurrency
                                        : Currencies(*m_context.database).accountCurrency(m_context.currentAccountKey);
    // A code the box lacks gives index -1, which leaves the box showing nothing.
    m_ui->currencyBox->setCurrentIndex(m_ui->currencyBox->findText(code));
}

void AccountScreen::currencyPicked() {
    const QString code = m_ui->currencyBox->currentText();
    if (isNewAccount()) {
        m_newAccountCurrency = code; // stored with the account when it is saved
        return;
    }
    try {
        const QString stored = Currencies(*m_context.database).accountCurrency(m_context.currentAccountKey);
        // Short-circuits: no question is asked when the code is unchanged, and the status is set
        // only after a Yes and a successful write.
        if (code != stored &&
            m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                       programTitle(),
                                       QStringLiteral("Change the currency of this account from %1 to %2?\r\n"
                                                      "Its amounts stay as they are.")
                                           .arg(stored, code)}) == Dialogs::Answer::Yes &&
            CurrencyEdits::setAccountCurrency(*m_context.database, m_context.currentAccountKey, code))
            setStatus(QStringLiteral("The currency of this account is now %1.").arg(code));
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The currency of the account was not changed"));
    }
    // Always shows the stored currency again, so a refused or failed change puts the box back.
    showAccountCurrency();
}

bool AccountScreen::settleTyping() { return m_entryTab->settleTyping(); }

bool AccountScreen::askBeforeClose() {
    // With no database open, closing asks nothing.
    if (!m_context.database)
        return true;
    if (!m_entryTab->settleTyping())
        return false;
    if (isNewAccount()) {
        // An empty placeholder closes quietly, No closes without saving, and a failed save keeps
        // the window open.
        if (!RateWriter::hasEntries(*m_context.database, AccountRegistry::Placeholder))
            return true;
        if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                       programTitle(), QStringLiteral("Do you want to save this account?")}) !=
            Dialogs::Answer::Yes)
            return true;
        if (!saveNewAccount())
            return false;
    }
    // Recorded only once closing is certain to go ahead.
    recordLastVisited();
    return true;
}

void AccountScreen::recordLastVisited() {
    if (!isNewAccount())
        m_accounts->setLastVisited(m_context.currentAccountKey);
}

void AccountScreen::closeEvent(QCloseEvent* event) {
    try {
        // After one accepted close, m_closing makes later close events skip the questions.
        if (!m_closing && !askBeforeClose()) {
            event->ignore();
            return;
        }
    } catch (const DbError& error) {
        // What could not be recorded is told; the screen still closes.
        m_context.tellFailure(error, QStringLiteral("The account shown was not recorded for the next start"));
    }
    // Also reached after a DbError, so a database failure never keeps the window open.
    m_closing = true;
    emit closed();
    event->accept();
}

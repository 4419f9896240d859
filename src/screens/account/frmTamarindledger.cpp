/*
 * Account window that hosts the entries, rates and projection tabs, keeps the current account key
 * in the shared context and drives the main window's account menus. The Open Account submenu is
 * rebuilt from the ACCOUNT table, and each entry carries its account key. Choosing an entry first
 * settles any unsaved entry or unsaved new account, then loads the chosen account. A new account
 * is kept as a placeholder account until it is saved with the currency shown in the combo box.
 * Closing can offer to save a placeholder that has entries, and records the current account as
 * last visited.
 */
#include "frmTamarindledger.h"

#include "EntryTab.h"
#include "ProjectionTab.h"
#include "RateTab.h"
#include "accounts/clsAccount.h"
#include "app/frmMDI.h"
#include "engine/clsDSRateCal.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "ui_frmTamarindledger.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QSqlQuery>
#include <QStatusBar>

namespace {

const QString ScreenName = QStringLiteral("frmTamarindledger");

} // namespace

frmTamarindledger::frmTamarindledger(AppContext& context, frmMDI& mdi, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmTamarindledger>()), m_context(context), m_mdi(mdi),
      m_accounts(std::make_unique<clsAccount>(*context.AppDatabase, context.dialogs)) {
    m_ui->setupUi(this);
    setWindowIcon(mdi.windowIcon());
    // All three tabs report to this window's status bar.
    m_entryTab = new EntryTab(context, m_ui->StatusBar1, this);
    m_rateTab = new RateTab(context, m_ui->StatusBar1, this);
    m_projectionTab = new ProjectionTab(context, m_ui->StatusBar1, this);
    m_ui->vsIndexTab1->addTab(m_entryTab, QStringLiteral("&Entries"));
    m_ui->vsIndexTab1->addTab(m_rateTab, QStringLiteral("&Rates"));
    m_ui->vsIndexTab1->addTab(m_projectionTab, QStringLiteral("&Projection"));
    connect(m_ui->vsIndexTab1, &QTabWidget::currentChanged, this, &frmTamarindledger::tabSwitched);
    connect(m_entryTab, &EntryTab::refreshRequested, this, &frmTamarindledger::RefreshRateData);
    // The currency box is refilled only after the entries tab reports that it loaded entries, and
    // it stays editable only for a new account.
    connect(m_entryTab, &EntryTab::loaded, this, [this](bool hasEntries) {
        if (hasEntries)
            LoadAccountCurrency(isNewAccount());
    });

    m_mdi.EnableDisableMenus(true, ScreenName);
    m_context.DetailScreenActive = false;
    RefreshAccounts();
    // RefreshAccounts has already loaded the account; this call sets the Entries hint and loads
    // the entries tab once more.
    tabSwitched(Entries);
}

frmTamarindledger::~frmTamarindledger() = default;

void frmTamarindledger::setStatus(const QString& text) { m_ui->StatusBar1->showMessage(text); }

bool frmTamarindledger::isNewAccount() const {
    // A new account is recognised only by its window title matching the new-account caption,
    // ignoring case.
    return windowTitle().compare(clsAccount::NewAccountCaption, Qt::CaseInsensitive) == 0;
}

int frmTamarindledger::currentTab() const { return m_ui->vsIndexTab1->currentIndex(); }

// true is the new-account state, with only Save on; false turns on New, Change and Delete and
// turns Save off.
void frmTamarindledger::setMenus(bool saveEnabled) {
    m_mdi.action(QStringLiteral("mnuNew"))->setEnabled(!saveEnabled);
    m_mdi.action(QStringLiteral("mnuSave"))->setEnabled(saveEnabled);
    m_mdi.action(QStringLiteral("mnuChnge"))->setEnabled(!saveEnabled);
    m_mdi.action(QStringLiteral("mnuDel"))->setEnabled(!saveEnabled);
}

void frmTamarindledger::RefreshAccounts() {
    // Any leftover placeholder is dropped before the accounts are listed.
    m_accounts->DiscardPlaceholderAccount();
    m_context.CurrentAcctKey = CreateDynamicMenu();
    m_mdi.menu(QStringLiteral("mnuAccount"))->menuAction()->setVisible(true);
    setMenus(false);
    // -1 means no account other than the placeholder exists. The screen then opens on a fresh
    // placeholder, with Save enabled and Open and New disabled.
    if (m_context.CurrentAcctKey == -1) {
        setWindowTitle(clsAccount::NewAccountCaption);
        setMenus(true);
        m_mdi.menu(QStringLiteral("mnuOpen"))->setEnabled(false);
        m_mdi.action(QStringLiteral("mnuNew"))->setEnabled(false);
        m_context.CurrentAcctKey = m_accounts->CreatePlaceholderAccount();
        LoadAccountCurrency(true);
    } else {
        m_mdi.menu(QStringLiteral("mnuOpen"))->setEnabled(true);
    }
    // Both branches end by titling the window with the stored name of the key that is now current.
    setWindowTitle(m_accounts->AccountNameByKey(m_context.CurrentAcctKey));
    LoadAccount();
}

int frmTamarindledger::CreateDynamicMenu() {
    QMenu* open = m_mdi.menu(QStringLiteral("mnuOpen"));
    open->clear();
    // The placeholder is excluded. Rows come in name order, and each action's position matches the
    // index its handler captures.
    QSqlQuery q = m_context.AppDatabase->query(
        QStringLiteral("SELECT ACCT_KY, ACCT_NM, LST_VST FROM ACCOUNT WHERE ACCT_NM <> ? ORDER BY ACCT_NM"),
        {clsAccount::Placeholder});
    int first = -1, lastVisited = -1;
    for (int i = 0; q.next(); ++i) {
        const int key = q.value(0).toInt();
        const QString name = q.value(1).toString();
        // Entries read "&1 Name", "&2 Name" and so on, so each gets an accelerator from its
        // position.
        QAction* entry = open->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        entry->setObjectName(QStringLiteral("mnuAcctName"));
        entry->setCheckable(true);
        entry->setData(key);
        // The handler captures the position, not the key; OpenAccount looks up the key on the
        // action at that position when it runs.
        connect(entry, &QAction::triggered, this, [this, i] { m_mdi.runCommand([this, i] { OpenAccount(i); }); });
        if (first == -1)
            first = key;
        // An LST_VST of -1 marks the last visited account. That account is checked, its name
        // becomes the title, and it is preferred over the first by name.
        if (q.value(2).toInt() == -1) {
            entry->setChecked(true);
            lastVisited = key;
            setWindowTitle(name);
        }
    }
    // For example, with A (key 7) and B (key 3, LST_VST -1) this returns 3; with no marked row it
    // returns 7; with no rows it returns -1.
    return lastVisited != -1 ? lastVisited : first;
}

void frmTamarindledger::OpenAccount(int menuIndex) {
    const QList<QAction*> entries = m_mdi.menu(QStringLiteral("mnuOpen"))->actions();
    if (menuIndex < 0 || menuIndex >= entries.size())
        return;
    QAction* chosen = entries[menuIndex];
    const int key = chosen->data().toInt();
    // Choosing the current account only restores its check mark, which triggering a checkable
    // action toggles off.
    if (key == m_context.CurrentAcctKey) {
        chosen->setChecked(true);
        return;
    }
    // An entry being edited is saved or cancelled before the account changes.
    if (m_entryTab->mode() != EntryTab::Mode::Browse) {
        if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes,
                                       ProgramTitle(), QStringLiteral("Do you want to save the current transaction?")}) ==
            Dialogs::Answer::Yes)
            m_entryTab->SaveEntry();
        else
            m_entryTab->CancelEntry();
    }
    // Only a new account that already has entries is offered for saving; otherwise the switch goes
    // ahead without asking.
    if (isNewAccount() && clsDSRateCal::HasEntries(*m_context.AppDatabase, clsAccount::Placeholder) &&
        m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes,
                                   ProgramTitle(), QStringLiteral(" Do you wish to save the new account?")}) ==
            Dialogs::Answer::Yes) {
        saveNewAccount();
    }
    setMenus(false);
    // The menu may have been rebuilt by the save; find the account again by its key.
    for (QAction* entry : m_mdi.menu(QStringLiteral("mnuOpen"))->actions())
        entry->setChecked(entry->data().toInt() == key);
    // The chosen key becomes current even when a new account was just saved.
    m_context.CurrentAcctKey = key;
    setWindowTitle(m_accounts->AccountNameByKey(key));
    LoadAccount();
    // An open account-details view is refreshed for the new account.
    if (m_mdi.accountDetailsOpen())
        m_mdi.ShowAccountDetails();
}

void frmTamarindledger::StartNewAccount() {
    m_accounts->DiscardPlaceholderAccount();
    m_context.CurrentAcctKey = m_accounts->CreatePlaceholderAccount();
    setMenus(true);
    setWindowTitle(clsAccount::NewAccountCaption);
    LoadAccountCurrency(true);
    LoadAccount();
    // No menu entry stays checked, because the placeholder has no entry in the menu.
    for (QAction* entry : m_mdi.menu(QStringLiteral("mnuOpen"))->actions())
        entry->setChecked(false);
}

bool frmTamarindledger::saveNewAccount() {
    // The new account takes the currency shown in the combo box; on failure the menu is not
    // rebuilt.
    if (!m_accounts->SaveNewAccount(m_ui->cmbCrrncy->currentText()))
        return false;
    // The rebuilt menu now lists the saved account; the key returned here is not used.
    CreateDynamicMenu();
    return true;
}

void frmTamarindledger::SaveNewAccountFromScreen() {
    if (!saveNewAccount())
        return;
    setMenus(false);
    m_mdi.menu(QStringLiteral("mnuOpen"))->setEnabled(true);
    setWindowTitle(m_accounts->AccountNameByKey(m_context.CurrentAcctKey));
    // The stored currency is read back and the box is locked.
    LoadAccountCurrency(false);
    LoadAccount();
}

void frmTamarindledger::DeleteCurrentAccount() {
    // Only a successful delete refreshes. RefreshAccounts then shows another account or a new
    // placeholder.
    if (m_accounts->DeleteAccount(m_context.CurrentAcctKey))
        RefreshAccounts();
}

void frmTamarindledger::LoadAccount() {
    if (m_entryTab->mode() != EntryTab::Mode::Browse)
        m_entryTab->CancelEntry();
    // Changing the tab loads Entries through tabSwitched. If Entries is already current, no change
    // signal fires, so it is loaded directly. Rates are always reloaded.
    if (currentTab() != Entries)
        m_ui->vsIndexTab1->setCurrentIndex(Entries);
    else
        LoadTab(Entries);
    LoadTab(Rates);
}

void frmTamarindledger::LoadTab(int tab) {
    switch (tab) {
    case Entries:
        m_entryTab->LoadEntries();
        break;
    case Rates:
        m_rateTab->load();
        break;
    case Projection:
        m_projectionTab->load();
        break;
    default:
        break;
    }
}

void frmTamarindledger::tabSwitched(int tab) {
    setStatus(QString());
    // An unfinished entry is cancelled when the user leaves the Entries tab.
    if (m_shownTab == Entries && tab != Entries && m_entryTab->mode() != EntryTab::Mode::Browse)
        m_entryTab->CancelEntry();
    m_shownTab = tab;
    static const QString hints[] = {
        QStringLiteral("Enter investment and balance. Rate is calculated for the balance based on all the prior "
                       "investments since the account started."),
        QStringLiteral("This tab shows all the information in the first tab. Rate with check shows the rate "
                       "between two checked balance."),
        QStringLiteral("Based on balance, rate and no. of years, make a future projection. Periodic investment "
                       "and tax can also be included.")};
    // tab indexes the hints, so it must be 0 to 2.
    setStatus(hints[tab]);
    LoadTab(tab);
}

void frmTamarindledger::RefreshRateData() {
    // The rates grid is reloaded after the entries tab recalculates.
    m_entryTab->RefreshRateData();
    m_rateTab->load();
}

void frmTamarindledger::LoadAccountCurrency(bool editable) {
    QComboBox* box = m_ui->cmbCrrncy;
    box->clear();
    QSqlQuery codes = m_context.AppDatabase->query(QStringLiteral("SELECT CRRNCY_CD FROM CRRNCY"));
    while (codes.next())
        box->addItem(codes.value(0).toString());
    // A new account starts on USD; a saved account shows its stored code.
    const QString code = editable ? QStringLiteral("USD")
                                  : m_context.AppDatabase
                                        ->scalar(QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_KY = ?"),
                                                 {m_context.CurrentAcctKey})
                                        .toString();
    // A code that is not in the list gives index -1, which leaves the box without a selection.
    box->setCurrentIndex(box->findText(code));
    // A saved account changes its currency on the currency screen.
    box->setEnabled(editable);
    box->setToolTip(editable ? QString() : QStringLiteral("To change currency, go to menu File | Set Currency"));
}

bool frmTamarindledger::QueryUnload() {
    // Without a database there is nothing to save, so closing is allowed.
    if (!m_context.AppDatabase)
        return true;
    if (isNewAccount()) {
        if (!clsDSRateCal::HasEntries(*m_context.AppDatabase, clsAccount::Placeholder))
            return true;
        // No is the default answer, so the placeholder is saved only when the user chooses Yes.
        if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                       ProgramTitle(), QStringLiteral(" Do you wish to save this account?")}) !=
            Dialogs::Answer::Yes)
            return true;
        // Only a failed save keeps the screen open.
        if (!saveNewAccount())
            return false;
    }
    // The current account is recorded as last visited.
    m_accounts->SetLastVisited(m_context.CurrentAcctKey);
    m_mdi.action(QStringLiteral("mnuAcctDtl"))->setEnabled(true);
    return true;
}

void frmTamarindledger::closeEvent(QCloseEvent* event) {
    // m_closing skips the questions on any later close event once the first one has been accepted.
    if (!m_closing && !QueryUnload()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_mdi.closeAccountDetails();
    m_mdi.menu(QStringLiteral("mnuAccount"))->menuAction()->setEnabled(false);
    m_mdi.action(QStringLiteral("mnuShwAccnt"))->setEnabled(true);
    event->accept();
}

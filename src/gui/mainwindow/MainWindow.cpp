/*
 * Builds the main window around an MDI area that holds one screen kind at a time (account,
 * consolidated or currency), plus an optional account-details window, and wires every menu action
 * to them. Most actions go through runCommand, which catches a DbError and reports it under the
 * name of the menu entry that fired. Opening a screen first closes the other kinds, and each of
 * them may refuse; the menus are then switched for the new kind. The screens' signals keep the
 * account menus and enable states in step. Closing records the startup screen, asks each window to
 * close, and saves the window placement only when all of them agree.
 */
#include "MainWindow.h"

#include "GridReport.h"
#include "WindowPlacement.h"
#include "core/accounts/AccountRegistry.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/account/AccountScreen.h"
#include "gui/account/EntryFiles.h"
#include "gui/currency/ConsolidatedScreen.h"
#include "gui/currency/CurrencyScreen.h"
#include "gui/details/AccountDetailsWindow.h"
#include "gui/details/LeadTimeDialog.h"
#include "gui/help/AboutBox.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/TipDialog.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/DesktopOpen.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

namespace {

// A name in a menu: an "&" is shown, not taken as an Alt letter.
QString menuText(QString name) { return name.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_context(context),
      m_maintenance(context, this) {
    // setupUi must run first: every action and menu reached through m_ui below exists only after
    // it.
    m_ui->setupUi(this);
    // A data file opened only to read says so before anything is typed into it.
    if (m_context.database && m_context.database->isReadOnly())
        setWindowTitle(QStringLiteral("%1 (open only to read: nothing is saved)").arg(programTitle()));
    // The filter has this window as its parent, so it is deleted with the window, yet it is
    // installed on the whole application.
    qApp->installEventFilter(new ContextMenuKeys(this));
    // The geometry is read from the window settings file; closeEvent writes it back only when the
    // window really closes.
    WindowPlacement(m_context.paths.windowSettings()).restore(*this);
    m_ui->mdiArea->setViewMode(QMdiArea::SubWindowView);
    // The Account menu stays off until an account screen opens: setMenusFor turns it on, and the
    // screen's closed signal turns it off again.
    m_ui->accountMenu->menuAction()->setEnabled(false);

    // Commands run inside runCommand, so a DbError becomes a message instead of escaping the slot;
    // runCommand reads sender() to name the failed command after this action.
    connect(m_ui->showAccountScreenAction, &QAction::triggered, this, [this] { runCommand([this] { showAccountScreen(); }); });
    connect(m_ui->showConsolidatedScreenAction, &QAction::triggered, this, [this] { runCommand([this] { showConsolidatedScreen(); }); });
    connect(m_ui->showCurrencyScreenAction, &QAction::triggered, this, [this] { runCommand([this] { showCurrencyScreen(); }); });
    connect(m_ui->exitAction, &QAction::triggered, this, &QWidget::close);
    // Builds a slot that calls the given AccountScreen member on whichever account screen is open
    // when the action fires, or does nothing when none is open; screens come and go after the
    // connection is made.
    const auto onAccountScreen = [this](void (AccountScreen::*command)()) {
        return [this, command] {
            runCommand([this, command] {
                if (AccountScreen* screen = accountScreen())
                    (screen->*command)();
            });
        };
    };
    // The details window is closed first; if the user keeps it open, no new account is started.
    // The slot built by onAccountScreen is invoked at once, so it still runs inside runCommand.
    connect(m_ui->newAccountAction, &QAction::triggered, this, [this, onAccountScreen] {
        if (closeAccountDetails())
            onAccountScreen(&AccountScreen::startNewAccount)();
    });
    connect(m_ui->saveNewAccountAction, &QAction::triggered, this, onAccountScreen(&AccountScreen::saveNewAccountFromScreen));
    connect(m_ui->deleteAccountAction, &QAction::triggered, this, onAccountScreen(&AccountScreen::deleteCurrentAccount));
    connect(m_ui->renameAccountAction, &QAction::triggered, this, [this] { runCommand([this] { renameAccount(); }); });
    connect(m_ui->accountDetailsAction, &QAction::triggered, this, [this] { runCommand([this] { accountDetails(); }); });
    connect(m_ui->importEntriesAction, &QAction::triggered, this, [this] { runCommand([this] { importEntries(); }); });
    connect(m_ui->exportEntriesAction, &QAction::triggered, this, [this] { runCommand([this] { exportEntries(); }); });
    // The screen is looked up before runCommand and captured by pointer; with no account screen,
    // the command does nothing.
    connect(m_ui->undoImportAction, &QAction::triggered, this, [this] {
        if (AccountScreen* screen = accountScreen())
            runCommand([screen] { screen->undoLastImport(); });
    });
    // The enabled state of Undo Import is worked out again each time the File menu opens, because
    // canUndoImport can change after any import. A DbError raised by the check is reported like
    // any other command's.
    connect(m_ui->fileMenu, &QMenu::aboutToShow, this, [this] {
        runCommand([this] { m_ui->undoImportAction->setEnabled(accountScreen() && accountScreen()->canUndoImport()); });
    });
    connect(m_ui->explainRateAction, &QAction::triggered, this, [this] {
        if (AccountScreen* screen = accountScreen())
            runCommand([screen] { screen->explainRate(); });
    });
    connect(m_ui->openMemoAction, &QAction::triggered, this, &MainWindow::openMemo);
    connect(m_ui->windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
    // No file name is passed, so writeReport asks the user where to save and then opens the
    // result.
    connect(m_ui->exportHtmlAction, &QAction::triggered, this, [this] { writeReport(); });
    connect(m_ui->showTipAction, &QAction::triggered, this, [this] { runCommand([this] { showTipOfTheDay(m_context, 2, this); }); });
    // Keeps the shortcut from the form and adds the platform's standard help key, so either of
    // them opens help.
    m_ui->helpAction->setShortcuts({m_ui->helpAction->shortcut(), QKeySequence(QKeySequence::HelpContents)});
    // helpTopic is empty when no listed screen gives a topic, and showHelp then does nothing.
    connect(m_ui->helpAction, &QAction::triggered, this, [this] { showHelp(helpTopic()); });
    connect(m_ui->howToStartAction, &QAction::triggered, this, [this] { showHelp(QStringLiteral("introduction.htm#start")); });
    connect(m_ui->aboutAction, &QAction::triggered, this, [this] { showAboutBox(this, m_context.paths.dataFile()); });
    connectMaintenanceCommands();
    connect(m_ui->reminderLeadTimeAction, &QAction::triggered, this, [this] { runCommand([this] { LeadTimeDialog(m_context, this).exec(); }); });
    // The detail screen, when active, decides the help topic and the report.
    connect(m_ui->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // A null window arrives when no subwindow is active; that case, and any widget other than
        // the two kinds tested below, leaves detailsActive as it was.
        if (!window || !window->widget())
            return;
        if (qobject_cast<AccountDetailsWindow*>(window->widget()))
            m_context.detailsActive = true;
        else if (qobject_cast<AccountScreen*>(window->widget()))
            m_context.detailsActive = false;
    });
}

MainWindow::~MainWindow() = default;

// findChild returns the first match, or null when there is none; all entries of the Open Account
// menu share one object name, so only the first of them can be found this way.
QAction* MainWindow::action(const QString& name) const { return findChild<QAction*>(name); }

QMenu* MainWindow::menu(const QString& name) const { return findChild<QMenu*>(name); }

// Change Password needs a login to exist; New Recovery Key also needs an open data file whose
// seal() returns true.
void MainWindow::showLoginRequired(bool required) {
    m_ui->securityAction->setText(MaintenanceCommands::securityCaption(required));
    m_ui->changePasswordAction->setEnabled(required);
    m_ui->newRecoveryKeyAction->setEnabled(required && m_context.database && m_context.database->seal());
}

QList<QWidget*> MainWindow::screens() const {
    QList<QWidget*> result;
    // A closed screen lingers until deleted; it is no longer loaded.
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->widget() && !window->isHidden())
            result.append(window->widget());
    return result;
}

// A details window or any other widget gives nullopt, so it is never recorded as the startup
// screen and never closed by closeScreensOtherThan.
std::optional<StartupScreen> MainWindow::screenKind(const QWidget* screen) {
    if (qobject_cast<const AccountScreen*>(screen))
        return StartupScreen::Account;
    if (qobject_cast<const ConsolidatedScreen*>(screen))
        return StartupScreen::Consolidated;
    if (qobject_cast<const CurrencyScreen*>(screen))
        return StartupScreen::Currency;
    return std::nullopt;
}

// Reuses an open screen of this type. Otherwise the screens of other kinds are closed first; if
// one refuses, null is returned and nothing is created. The menus are then switched, and a new
// screen is built, wired and shown maximized in a subwindow that deletes itself on close. Either
// way, the screen ends up as the active subwindow.
template <class Screen> Screen* MainWindow::openScreen(StartupScreen kind) {
    Screen* screen = nullptr;
    for (QWidget* open : screens())
        if (auto* same = qobject_cast<Screen*>(open))
            screen = same;
    if (!screen) {
        if (!closeScreensOtherThan(kind))
            return nullptr;
        setMenusFor(kind);
        screen = new Screen(m_context);
        screen->setWindowIcon(windowIcon());
        // The overload is chosen by screen type; for an account screen it also calls start() after
        // the signals are connected, so the menus receive what start emits.
        connectScreen(screen);
        QMdiSubWindow* window = m_ui->mdiArea->addSubWindow(screen);
        // The screen is freed along with its subwindow; until deletion, the closed window is only
        // hidden, and screens() skips hidden windows.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showMaximized();
    }
    // The parent widget is the subwindow that addSubWindow wrapped the screen in.
    m_ui->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->parentWidget()));
    return screen;
}

void MainWindow::connectScreen(AccountScreen* screen) {
    connect(screen, &AccountScreen::accountListChanged, this, &MainWindow::fillOpenAccountMenu);
    connect(screen, &AccountScreen::accountMarked, this, &MainWindow::markOpenAccount);
    connect(screen, &AccountScreen::accountCommandsChanged, this, &MainWindow::setAccountCommands);
    // Once the account screen closes, the account-only commands are turned off and the command to
    // reopen that screen is turned on.
    connect(screen, &AccountScreen::closed, this, [this] {
        m_ui->accountMenu->menuAction()->setEnabled(false);
        m_ui->importEntriesAction->setEnabled(false);
        m_ui->exportEntriesAction->setEnabled(false);
        m_ui->showAccountScreenAction->setEnabled(true);
    });
    screen->start();
}

void MainWindow::connectScreen(ConsolidatedScreen* screen) {
    connect(screen, &ConsolidatedScreen::closed, this, [this] { m_ui->showConsolidatedScreenAction->setEnabled(true); });
}

void MainWindow::connectScreen(CurrencyScreen* screen) {
    connect(screen, &CurrencyScreen::closed, this, [this] { m_ui->showCurrencyScreenAction->setEnabled(true); });
}

// Rebuilds the menu from scratch. Each entry is numbered from 1 as its Alt key, so the third
// account "Cash & Bank" reads "&3 Cash && Bank". An entry is checked when it was visited last, and
// it carries its account key as data for markOpenAccount. An empty list disables the menu.
void MainWindow::fillOpenAccountMenu(const QList<ListedAccount>& accounts) {
    QMenu* open = m_ui->openAccountMenu;
    open->clear();
    for (int i = 0; i < accounts.size(); ++i) {
        const int key = accounts[i].key;
        QAction* entry = open->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(menuText(accounts[i].name)));
        entry->setObjectName(QStringLiteral("openAccountAction"));
        entry->setCheckable(true);
        entry->setChecked(accounts[i].lastVisited);
        entry->setData(key);
        connect(entry, &QAction::triggered, this, [this, key] { runCommand([this, key] { openAccount(key); }); });
    }
    open->setEnabled(!accounts.isEmpty());
}

// Checks only the entry whose stored key matches; with no match, every entry is unchecked.
void MainWindow::markOpenAccount(int accountKey) {
    for (QAction* entry : m_ui->openAccountMenu->actions())
        entry->setChecked(entry->data().toInt() == accountKey);
}

// While a new account is unsaved, only saving it is offered: New Account, Rename and Delete are
// all turned off.
void MainWindow::setAccountCommands(bool newAccountUnsaved) {
    m_ui->newAccountAction->setEnabled(!newAccountUnsaved);
    m_ui->saveNewAccountAction->setEnabled(newAccountUnsaved);
    m_ui->renameAccountAction->setEnabled(!newAccountUnsaved);
    m_ui->deleteAccountAction->setEnabled(!newAccountUnsaved);
}

AccountScreen* MainWindow::showAccountScreen() {
    AccountScreen* screen = openScreen<AccountScreen>(StartupScreen::Account);
    // The account screen is now in front, so help and the report follow its tab rather than the
    // details window.
    m_context.detailsActive = false;
    return screen;
}

void MainWindow::openAccount(int accountKey) {
    AccountScreen* screen = accountScreen();
    if (!screen)
        return;
    // The details of the account left go first; a Cancel there keeps both where they are.
    const bool details = accountDetailsOpen() && accountKey != m_context.currentAccountKey;
    if (details && !closeAccountDetails()) {
        // Triggering the entry already toggled its check; marking the current account again puts
        // the check back where it was.
        markOpenAccount(m_context.currentAccountKey);
        return;
    }
    screen->openAccount(accountKey);
    // The details window closed above is opened again for the newly opened account.
    if (details)
        showAccountDetails();
}

// Asks each visible details window to close and stops at the first refusal; hidden windows are
// already closed and waiting for deletion.
bool MainWindow::closeAccountDetails() {
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList())
        if (qobject_cast<AccountDetailsWindow*>(window->widget()) && !window->isHidden() && !window->close())
            return false;
    return true;
}

bool MainWindow::accountDetailsOpen() const {
    for (QWidget* screen : screens())
        if (qobject_cast<AccountDetailsWindow*>(screen))
            return true;
    return false;
}

// Any existing details window is closed first, so only one is open at a time, and the new one
// takes the account screen's title. The Account Details command stays off while the window is open
// and comes back on through its closed signal.
void MainWindow::showAccountDetails() {
    AccountScreen* account = accountScreen();
    if (!account || !closeAccountDetails())
        return;
    auto* details = new AccountDetailsWindow(m_context, account->windowTitle());
    details->setWindowIcon(windowIcon());
    connect(details, &AccountDetailsWindow::closed, this, [this] { m_ui->accountDetailsAction->setEnabled(true); });
    QMdiSubWindow* window = m_ui->mdiArea->addSubWindow(details);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    m_ui->accountDetailsAction->setEnabled(false);
    m_context.detailsActive = true;
}

void MainWindow::showConsolidatedScreen() { openScreen<ConsolidatedScreen>(StartupScreen::Consolidated); }

void MainWindow::showCurrencyScreen() { openScreen<CurrencyScreen>(StartupScreen::Currency); }

void MainWindow::showScreen(StartupScreen screen) {
    switch (screen) {
    case StartupScreen::Account:
        showAccountScreen();
        break;
    case StartupScreen::Consolidated:
        showConsolidatedScreen();
        break;
    case StartupScreen::Currency:
        showCurrencyScreen();
        break;
    }
}

// Only the three startup screen kinds are considered, so a details window is left alone. The loop
// stops at the first window that refuses to close.
bool MainWindow::closeScreensOtherThan(StartupScreen kind) {
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList()) {
        const std::optional<StartupScreen> other = screenKind(window->widget());
        if (other && *other != kind && !window->close())
            return false;
    }
    return true;
}

void MainWindow::importEntries() {
    if (AccountScreen* screen = accountScreen())
        if (const QString path = chooseFileToImport(this); !path.isEmpty())
            screen->importEntries(path);
}

void MainWindow::exportEntries() {
    if (AccountScreen* screen = accountScreen())
        if (const QString path = chooseFileToExport(this, screen->windowTitle()); !path.isEmpty())
            screen->exportEntries(path);
}

// Exactly one of the three show-screen commands is turned off: the one for the screen being
// opened.
void MainWindow::setMenusFor(StartupScreen screen) {
    m_ui->importEntriesAction->setEnabled(screen == StartupScreen::Account);
    m_ui->exportEntriesAction->setEnabled(screen == StartupScreen::Account);
    m_ui->showAccountScreenAction->setEnabled(screen != StartupScreen::Account);
    m_ui->showConsolidatedScreenAction->setEnabled(screen != StartupScreen::Consolidated);
    m_ui->showCurrencyScreenAction->setEnabled(screen != StartupScreen::Currency);
    m_ui->accountMenu->menuAction()->setEnabled(screen == StartupScreen::Account);
}

void MainWindow::showHelp(const QString& topic) {
    if (topic.isEmpty())
        return;
    // The help window is created on first use and kept for later topics.
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showTopic(topic);
}

void MainWindow::connectMaintenanceCommands() {
    connect(m_ui->securityAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            const MaintenanceCommands::LoginChange change = m_maintenance.security();
            // Only a real change updates the captions; after a login is added, the account screen
            // is opened or brought to the front.
            if (change != MaintenanceCommands::LoginChange::None)
                showLoginRequired(m_context.loginRequired);
            if (change == MaintenanceCommands::LoginChange::Added)
                showAccountScreen();
        });
    });
    connect(m_ui->changePasswordAction, &QAction::triggered, this, [this] { runCommand([this] { m_maintenance.changePassword(); }); });
    connect(m_ui->newRecoveryKeyAction, &QAction::triggered, this, [this] { runCommand([this] { m_maintenance.newRecoveryKey(); }); });
    connect(m_ui->backupAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            // Unfinished typing on the account screen is settled first; if settleTyping returns
            // false, the command is not run.
            if (accountScreen() && !accountScreen()->settleTyping())
                return;
            // A completed backup ends the program through endProgram, which drops the data file
            // before closing so that no screen asks or records anything.
            if (m_maintenance.backup())
                endProgram();
        });
    });
    connect(m_ui->compactAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            if (accountScreen() && !accountScreen()->settleTyping())
                return;
            if (m_maintenance.compact())
                endProgram();
        });
    });
    connect(m_ui->restoreSnapshotAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            if (accountScreen() && !accountScreen()->settleTyping())
                return;
            // Every screen shows the data as restored: they are opened anew.
            if (m_maintenance.restoreSnapshot() && closeScreensOtherThan(StartupScreen::Consolidated) &&
                closeScreensOtherThan(StartupScreen::Account))
                showAccountScreen();
        });
    });
    connect(m_ui->checkDataFileAction, &QAction::triggered, this, [this] { runCommand([this] { m_maintenance.checkDataFile(); }); });
    connect(m_ui->openDatabaseDirectoryAction, &QAction::triggered, this, [this] { m_maintenance.openDatabaseDirectory(); });
}

// Builds a fresh ScreenInView from the current screens on each call.
QString MainWindow::helpTopic() const { return ScreenInView(screens(), m_context).helpTopic(); }

std::optional<ScreenInView::ReportTarget> MainWindow::reportTarget() const {
    return ScreenInView(screens(), m_context).reportTarget();
}

// Does nothing when the view offers no report target or its grid is not found. With a file name
// given, it writes there and only shows a failure. Without one, it asks for a file and, once the
// page is written, opens it or tells the user where it is.
void MainWindow::writeReport(const QString& fileName) {
    const ScreenInView inView(screens(), m_context);
    const std::optional<ScreenInView::ReportTarget> target = inView.reportTarget();
    const QAbstractItemView* grid = target ? inView.reportGrid(*target) : nullptr;
    if (!grid)
        return;
    if (!fileName.isEmpty()) {
        writeGridReport(*grid, *target, m_context, fileName);
        return;
    }
    const QString chosen = chooseReportFile(this, *target, m_context);
    if (!chosen.isEmpty() && writeGridReport(*grid, *target, m_context, chosen))
        openOrSayWhere(m_context.dialogs, chosen, QStringLiteral("The report"));
}

void MainWindow::endProgram() {
    // The data file is closed: the screens ask nothing and record nothing.
    m_context.database.reset();
    // close() then runs closeEvent, which skips recording the startup screen because the database
    // is gone.
    close();
}

void MainWindow::endWithoutQuestions() {
    // Recording is tried only while the data file is open, and a DbError is swallowed so that
    // ending goes on.
    if (m_context.database) {
        try {
            recordStartupScreen();
            if (AccountScreen* screen = accountScreen())
                screen->recordLastVisited();
        } catch (const DbError&) {
            // Ending regardless: the data file keeps what it had.
        }
    }
    endProgram();
}

void MainWindow::recordStartupScreen() {
    // Each screen of a known kind writes the same column with no row filter, so the screen created
    // last is the one that stays recorded.
    for (QWidget* screen : screens())
        if (const std::optional<StartupScreen> kind = screenKind(screen))
            m_context.database->exec(QStringLiteral("UPDATE APPLICATION SET StrtupFrm = ?"), {storedScreenName(*kind)});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_context.database && !m_context.database->isReadOnly())
        runCommand([this] { recordStartupScreen(); }, QStringLiteral("The screen shown was not recorded for the next start"));
    // Each screen asks its own closing questions and may keep the program
    // open; the details first, since their account screen goes with them.
    bool closed = closeAccountDetails();
    // Once a window refuses, && skips the close() calls for the rest; hidden windows count as
    // closed.
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList())
        closed = closed && (window->isHidden() || window->close());
    if (!closed)
        event->ignore();
    else
        WindowPlacement(m_context.paths.windowSettings()).save(*this);
}

// The message comes from notDone, or else from the action text with its "&" and ellipsis
// characters removed, so "&Compact…" gives "Compact was not completed". It falls back to a generic
// text when no action sent the signal. Only DbError is caught.
void MainWindow::runCommand(const std::function<void()>& command, const QString& notDone) {
    // Named by the menu command that ran it, when one did.
    const auto* action = qobject_cast<const QAction*>(sender());
    const QString failed = !notDone.isEmpty() ? notDone
                           : action ? QStringLiteral("%1 was not completed")
                                          .arg(QString(action->text()).remove(QLatin1Char('&')).remove(QChar(0x2026)))
                                    : QStringLiteral("That was not done");
    try {
        command();
    } catch (const DbError& error) {
        m_context.tellFailure(error, failed);
    }
}

void MainWindow::renameAccount() {
    AccountScreen* screen = accountScreen();
    if (!screen)
        return;
    AccountRegistry accounts(*m_context.database, m_context.dialogs);
    const int key = m_context.currentAccountKey;
    // Nothing changes when renameAccount returns false.
    if (!accounts.renameAccount(key, accounts.nameOf(key)))
        return;
    // Restores the commands as for a saved account, then refreshes the list and the title from the
    // registry under the same key.
    setAccountCommands(false);
    screen->listAccounts();
    screen->setWindowTitle(accounts.nameOf(key));
}

void MainWindow::accountDetails() {
    // A placeholder account stands for the unsaved New Account, so the message is shown instead of
    // its details.
    if (AccountRegistry(*m_context.database, m_context.dialogs).isPlaceholder(m_context.currentAccountKey))
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(),
                                   QStringLiteral("You need to first save the New Account, \r\nbefore you write "
                                                  "or browse account detail.")});
    else
        showAccountDetails();
}

void MainWindow::openMemo() {
    // The memo file is created when absent, before it is opened or its location is given.
    m_context.paths.createMemoIfMissing();
    openOrSayWhere(m_context.dialogs, m_context.paths.memoFile(), QStringLiteral("The memo"));
}

// Rebuilt each time the menu opens, so it lists the current subwindows and checks the active one;
// menuText makes an "&" in a title show as itself.
void MainWindow::fillWindowMenu() {
    m_ui->windowMenu->clear();
    QMdiSubWindow* active = m_ui->mdiArea->activeSubWindow();
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList()) {
        QAction* entry = m_ui->windowMenu->addAction(menuText(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == active);
        connect(entry, &QAction::triggered, this, [this, window] { m_ui->mdiArea->setActiveSubWindow(window); });
    }
}

// Returns the first account screen in creation order, or null.
AccountScreen* MainWindow::accountScreen() const {
    return ScreenInView(screens(), m_context).accountScreen();
}

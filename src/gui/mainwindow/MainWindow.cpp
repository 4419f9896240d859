#include "MainWindow.h"

#include "core/accounts/AccountRegistry.h"
#include "core/exchange/HtmlReport.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/storage/FileCheck.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Maintenance.h"
#include "gui/account/AccountScreen.h"
#include "gui/currency/ConsolidatedScreen.h"
#include "gui/currency/CurrencyScreen.h"
#include "gui/details/AccountDetailsWindow.h"
#include "gui/details/LeadTimeDialog.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/TipDialog.h"
#include "gui/maintenance/BackupDialog.h"
#include "gui/maintenance/LoginDialog.h"
#include "gui/widgets/ViewGrid.h"
#include "ui_MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QDesktopServices>
#include <QFile>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QSettings>
#include <QScopeGuard>
#include <QUrl>

namespace {

// A name in a menu: an "&" is shown, not taken as an Alt letter.
QString menuText(QString name) { return name.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_context(context) {
    m_ui->setupUi(this);
    restoreGeometry(windowSettings().value(QStringLiteral("geometry")).toByteArray());
    m_ui->mdiArea->setViewMode(QMdiArea::SubWindowView);
    m_ui->accountMenu->menuAction()->setEnabled(false);

    connect(m_ui->showAccountScreenAction, &QAction::triggered, this, [this] { runCommand([this] { showAccountScreen(); }); });
    connect(m_ui->showConsolidatedScreenAction, &QAction::triggered, this, [this] { runCommand([this] { showConsolidatedScreen(); }); });
    connect(m_ui->showCurrencyScreenAction, &QAction::triggered, this, [this] { runCommand([this] { showCurrencyScreen(); }); });
    connect(m_ui->exitAction, &QAction::triggered, this, &QWidget::close);
    const auto onAccountScreen = [this](void (AccountScreen::*command)()) {
        return [this, command] {
            runCommand([this, command] {
                if (AccountScreen* screen = accountScreen())
                    (screen->*command)();
            });
        };
    };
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
    connect(m_ui->explainRateAction, &QAction::triggered, this, [this] {
        if (AccountScreen* screen = accountScreen())
            runCommand([screen] { screen->explainRate(); });
    });
    connect(m_ui->openMemoAction, &QAction::triggered, this, &MainWindow::openMemo);
    connect(m_ui->openDatabaseDirectoryAction, &QAction::triggered, this, &MainWindow::openDatabaseDirectory);
    connect(m_ui->windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
    connect(m_ui->exportHtmlAction, &QAction::triggered, this, [this] { writeReport(); });
    connect(m_ui->showTipAction, &QAction::triggered, this, [this] { runCommand([this] { showTipOfTheDay(m_context, 2, this); }); });
    m_ui->helpAction->setShortcuts({m_ui->helpAction->shortcut(), QKeySequence(QKeySequence::HelpContents)});
    connect(m_ui->helpAction, &QAction::triggered, this, [this] { showHelp(helpTopic()); });
    connect(m_ui->howToStartAction, &QAction::triggered, this, [this] { showHelp(QStringLiteral("introduction.htm#start")); });
    connect(m_ui->aboutAction, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("About ") + programTitle(),
                           QStringLiteral("<b>%1</b><br>Version %2<br>Keeps your investment accounts and tells how "
                                          "fast each has grown.<br><br>%3<br><br>Data file: %4")
                               .arg(programTitle(), programVersion(), programLicence(),
                                    QDir::toNativeSeparators(m_context.paths.dataFile()).toHtmlEscaped()));
    });
    connect(m_ui->securityAction, &QAction::triggered, this, [this] { runCommand([this] { security(); }); });
    connect(m_ui->backupAction, &QAction::triggered, this, [this] { runCommand([this] { backup(); }); });
    connect(m_ui->compactAction, &QAction::triggered, this, [this] { compact(); });
    connect(m_ui->checkDataFileAction, &QAction::triggered, this, [this] { runCommand([this] { checkDataFile(); }); });
    connect(m_ui->reminderLeadTimeAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            LeadTimeDialog dialog(m_context, this);
            dialog.exec();
        });
    });
    // The detail screen, when active, decides the help topic and the report.
    connect(m_ui->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (!window || !window->widget())
            return;
        if (qobject_cast<AccountDetailsWindow*>(window->widget()))
            m_context.detailsActive = true;
        else if (qobject_cast<AccountScreen*>(window->widget()))
            m_context.detailsActive = false;
    });
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::action(const QString& name) const { return findChild<QAction*>(name); }

QMenu* MainWindow::menu(const QString& name) const { return findChild<QMenu*>(name); }

void MainWindow::setSecurityCaption(const QString& caption) { m_ui->securityAction->setText(caption); }

QList<QWidget*> MainWindow::screens() const {
    QList<QWidget*> result;
    // A closed screen lingers until deleted; it is no longer loaded.
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->widget() && !window->isHidden())
            result.append(window->widget());
    return result;
}

AccountScreen* MainWindow::accountScreen() const {
    for (QWidget* screen : screens())
        if (auto* account = qobject_cast<AccountScreen*>(screen))
            return account;
    return nullptr;
}

std::optional<StartupScreen> MainWindow::screenKind(const QWidget* screen) {
    if (qobject_cast<const AccountScreen*>(screen))
        return StartupScreen::Account;
    if (qobject_cast<const ConsolidatedScreen*>(screen))
        return StartupScreen::Consolidated;
    if (qobject_cast<const CurrencyScreen*>(screen))
        return StartupScreen::Currency;
    return std::nullopt;
}

template <class Screen> Screen* MainWindow::openScreen(StartupScreen kind) {
    Screen* screen = nullptr;
    for (QWidget* open : screens())
        if (auto* same = qobject_cast<Screen*>(open))
            screen = same;
    if (!screen) {
        closeScreensOtherThan(kind);
        setMenusFor(kind);
        screen = new Screen(m_context);
        screen->setWindowIcon(windowIcon());
        connectScreen(screen);
        QMdiSubWindow* window = m_ui->mdiArea->addSubWindow(screen);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showMaximized();
    }
    m_ui->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->parentWidget()));
    return screen;
}

void MainWindow::connectScreen(AccountScreen* screen) {
    connect(screen, &AccountScreen::accountListChanged, this, &MainWindow::fillOpenAccountMenu);
    connect(screen, &AccountScreen::accountMarked, this, &MainWindow::markOpenAccount);
    connect(screen, &AccountScreen::accountCommandsChanged, this, &MainWindow::setAccountCommands);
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

void MainWindow::markOpenAccount(int accountKey) {
    for (QAction* entry : m_ui->openAccountMenu->actions())
        entry->setChecked(entry->data().toInt() == accountKey);
}

void MainWindow::setAccountCommands(bool newAccountUnsaved) {
    m_ui->newAccountAction->setEnabled(!newAccountUnsaved);
    m_ui->saveNewAccountAction->setEnabled(newAccountUnsaved);
    m_ui->renameAccountAction->setEnabled(!newAccountUnsaved);
    m_ui->deleteAccountAction->setEnabled(!newAccountUnsaved);
}

AccountScreen* MainWindow::showAccountScreen() {
    AccountScreen* screen = openScreen<AccountScreen>(StartupScreen::Account);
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
        markOpenAccount(m_context.currentAccountKey);
        return;
    }
    screen->openAccount(accountKey);
    if (details)
        showAccountDetails();
}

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

void MainWindow::closeScreensOtherThan(StartupScreen kind) {
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList()) {
        const std::optional<StartupScreen> other = screenKind(window->widget());
        if (other && *other != kind)
            window->close();
    }
}

void MainWindow::importEntries() {
    AccountScreen* screen = accountScreen();
    if (!screen)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Entries"), QDir::homePath(),
                                                      QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
    if (!path.isEmpty())
        screen->importEntries(path);
}

void MainWindow::exportEntries() {
    AccountScreen* screen = accountScreen();
    if (!screen)
        return;
    const QString csv = QStringLiteral("CSV (*.csv)");
    QString format = csv;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Entries"),
                                                QDir(QDir::homePath()).filePath(screen->windowTitle() + QStringLiteral(".csv")),
                                                csv + QStringLiteral(";;Plain-text accounting journal (*.journal)"), &format);
    if (path.isEmpty())
        return;
    const QString suffix = format == csv ? QStringLiteral(".csv") : QStringLiteral(".journal");
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    screen->exportEntries(path);
}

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
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showTopic(topic);
}

void MainWindow::security() {
    Dialogs& dialogs = m_context.dialogs;
    if (!m_context.loginRequired) {
        LoginDialog add(m_context, LoginDialog::Use::Add, this);
        if (add.exec() == QDialog::Accepted) {
            setSecurityCaption(QStringLiteral("Remove Login Security"));
            showAccountScreen();
        }
        return;
    }
    if (dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                         QStringLiteral("Remove Security"),
                         QStringLiteral("Do you like to remove login dialog box each time you open the "
                                        "Tamarindledger?")}) != Dialogs::Answer::Yes)
        return;
    LoginDialog verify(m_context, LoginDialog::Use::Verify, this);
    verify.exec();
    if (!m_context.loginPassed)
        return;
    LoginSecurity::remove(*m_context.database);
    dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                     QStringLiteral("Remove Security"), QStringLiteral("The security has been successfully removed.")});
    m_context.loginRequired = false;
    setSecurityCaption(QStringLiteral("Add Login Security"));
}

void MainWindow::backup() {
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                   QStringLiteral("Tamarindledger: Database backup to a file"),
                                   QStringLiteral("This action will close the Application. Do you like to proceed?")}) !=
        Dialogs::Answer::Yes)
        return;
    BackupDialog dialog(m_context, this);
    if (dialog.exec() == QDialog::Accepted)
        endProgram();
}

void MainWindow::compact() {
    if (m_context.dialogs.message(
            {Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
             QStringLiteral("Before compacting the database, you should backup the database file. \r\n\r\nThis action "
                            "will close the Application.\r\n\r\nDo you like to compact the database?")}) !=
        Dialogs::Answer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Maintenance::compactDataFile(m_context.database);
        m_context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                   QStringLiteral("Database has been compacted.")});
    } catch (const DbError& error) {
        m_context.database.reset();
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                   QStringLiteral("The database has not been compacted; the data file is as it was.\r"
                                                  "Error number: %1\r%2")
                                       .arg(error.code())
                                       .arg(error.text())});
    }
    QApplication::restoreOverrideCursor();
    endProgram();
}

void MainWindow::checkDataFile() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const FileCheck check = ::checkDataFile(*m_context.database, m_context.log);
    restore.dismiss();
    QApplication::restoreOverrideCursor();
    m_context.dialogs.message({check.findings.isEmpty() ? Dialogs::Icon::Information : Dialogs::Icon::Exclamation,
                               Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(), check.report()});
}

void MainWindow::endProgram() {
    // The data file is closed: the screens ask nothing and record nothing.
    m_context.database.reset();
    close();
}

QSettings MainWindow::windowSettings() const {
    return QSettings(m_context.paths.windowSettings(), QSettings::IniFormat);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_context.database) {
        runCommand([this] {
            for (QWidget* screen : screens())
                if (const std::optional<StartupScreen> kind = screenKind(screen))
                    m_context.database->exec(QStringLiteral("UPDATE APPLICATION SET StrtupFrm = ?"),
                                             {storedScreenName(*kind)});
        });
    }
    // Each screen asks its own closing questions and may keep the program
    // open; the details first, since their account screen goes with them.
    bool closed = closeAccountDetails();
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList())
        closed = closed && (window->isHidden() || window->close());
    if (!closed)
        event->ignore();
    else
        windowSettings().setValue(QStringLiteral("geometry"), saveGeometry());
}

void MainWindow::runCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const DbError& error) {
        m_context.dialogs.message(databaseFailure(error));
    }
}

void MainWindow::renameAccount() {
    AccountScreen* screen = accountScreen();
    if (!screen)
        return;
    AccountRegistry accounts(*m_context.database, m_context.dialogs);
    const int key = m_context.currentAccountKey;
    if (!accounts.renameAccount(key, accounts.nameOf(key)))
        return;
    setAccountCommands(false);
    screen->listAccounts();
    screen->setWindowTitle(accounts.nameOf(key));
}

void MainWindow::accountDetails() {
    if (AccountRegistry(*m_context.database, m_context.dialogs).isPlaceholder(m_context.currentAccountKey))
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(),
                                   QStringLiteral("You need to first save the New Account, \r\nbefore you write "
                                                  "or browse account detail.")});
    else
        showAccountDetails();
}

void MainWindow::openMemo() {
    const QString path = m_context.paths.home() + QStringLiteral("/memo.txt");
    if (!QFile::exists(path)) {
        QSaveFile memo(path);
        if (memo.open(QIODevice::WriteOnly | QIODevice::Text)) {
            memo.write("This space can be used as memo.\n");
            memo.commit();
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::openDatabaseDirectory() {
    const Dialogs::Answer answer = m_context.dialogs.message(
        {Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
         QStringLiteral("The database directory is: %1\r\nDo you like to open the directory?\r\n"
                        "Note: Moving or changing the database file may erase all the information.")
             .arg(m_context.paths.dataFile())});
    if (answer == Dialogs::Answer::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_context.paths.databaseDir()));
}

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

QString MainWindow::helpTopic() const {
    QString topic;
    for (QWidget* screen : screens()) {
        if (qobject_cast<AccountScreen*>(screen) || qobject_cast<AccountDetailsWindow*>(screen)) {
            const AccountScreen* account = accountScreen();
            if (m_context.detailsActive)
                topic = QStringLiteral("getting_started.htm#accountdetail");
            else if (!account)
                continue;
            else if (account->currentTab() == AccountScreen::Entries)
                topic = QStringLiteral("getting_started.htm#accountscreen");
            else if (account->currentTab() == AccountScreen::Rates)
                topic = QStringLiteral("getting_started.htm#tab2");
            else if (account->currentTab() == AccountScreen::Projection)
                topic = QStringLiteral("getting_started.htm#tab3");
        } else if (qobject_cast<ConsolidatedScreen*>(screen)) {
            topic = QStringLiteral("getting_started.htm#consolidatedscreen");
        } else if (qobject_cast<CurrencyScreen*>(screen)) {
            topic = QStringLiteral("getting_started.htm#currencyscreen");
        } else {
            topic = QStringLiteral("Introduction.htm");
        }
    }
    return topic;
}

std::optional<MainWindow::ReportTarget> MainWindow::reportTarget() const {
    std::optional<ReportTarget> target;
    for (QWidget* screen : screens()) {
        if (qobject_cast<AccountScreen*>(screen) || qobject_cast<AccountDetailsWindow*>(screen)) {
            const AccountScreen* account = accountScreen();
            const QString name = AccountRegistry(*m_context.database, m_context.dialogs)
                                     .nameOf(m_context.currentAccountKey);
            if (m_context.detailsActive)
                target = ReportTarget{QStringLiteral("itemGrid"), QStringLiteral("Account Detail: ") + name};
            else if (!account)
                continue;
            else if (account->currentTab() == AccountScreen::Entries)
                target = ReportTarget{QStringLiteral("entryGrid"), QStringLiteral("Account: ") + name};
            else if (account->currentTab() == AccountScreen::Rates)
                target = ReportTarget{QStringLiteral("rateGrid"), QStringLiteral("Account: ") + name};
            else if (account->currentTab() == AccountScreen::Projection)
                target = ReportTarget{QStringLiteral("projectionGrid"), QStringLiteral("Future Projection")};
        } else if (auto* consolidated = qobject_cast<ConsolidatedScreen*>(screen)) {
            target = consolidated->currentTab() == ConsolidatedScreen::Balance
                         ? ReportTarget{QStringLiteral("balanceGrid"), QStringLiteral("Consolidated Balance")}
                         : ReportTarget{QStringLiteral("detailGrid"), QStringLiteral("Consolidated Account Details")};
        } else if (auto* currency = qobject_cast<CurrencyScreen*>(screen)) {
            target = currency->currentTab() == CurrencyScreen::Accounts
                         ? ReportTarget{QStringLiteral("accountCurrencyGrid"), QStringLiteral("Currency of Accounts")}
                         : ReportTarget{QStringLiteral("conversionRateGrid"), QStringLiteral("Currency Conversion Rates")};
        }
    }
    return target;
}

void MainWindow::writeReport(const QString& fileName) {
    const std::optional<ReportTarget> target = reportTarget();
    if (!target)
        return;
    const QAbstractItemView* view = nullptr;
    for (QWidget* screen : screens())
        if (auto* found = screen->findChild<QAbstractItemView*>(target->grid))
            view = found;
    if (!view)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString file = fileName.isEmpty() ? m_context.paths.home() + QStringLiteral("/tmp.html") : fileName;
    try {
        HtmlReport::write(ViewGrid(view), file, target->title,
                                       QLocale().toString(m_context.today(), QStringLiteral("MMM dd, yyyy")));
        if (fileName.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                       programTitle(),
                                       QStringLiteral("The report is in %1; no program to show it could be started.")
                                           .arg(file)});
    } catch (const ExportError& error) {
        m_context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   QString::number(error.number()), QStringLiteral("DoHTMLReport: ") + error.text()});
    }
    QApplication::restoreOverrideCursor();
}

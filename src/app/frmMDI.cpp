/*
 * Runs the main window. The constructor binds each menu action to a member, most of them wrapped
 * in runCommand so that a database error shows a message instead of escaping the slot. Screens
 * live as maximized subwindows of the MDI area: screens() lists the visible ones, and showScreen
 * keeps one of each type, creating it on demand. The shared context holds the open database, the
 * current account key and DetailScreenActive. The activation handler, showAccountScreen and
 * ShowAccountDetails keep that flag in step, and HelpTopic and reportTarget read it. Backup and
 * compaction end the program by dropping the database and closing the window, whose closeEvent
 * records the startup screen and lets each subwindow refuse to close.
 */
#include "frmMDI.h"

#include "accounts/clsAccount.h"
#include "db/LoginSecurity.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "db/Maintenance.h"
#include "export/clsExport.h"
#include "frmBackup.h"
#include "frmHelp.h"
#include "frmLogin.h"
#include "frmTip.h"
#include "screens/ViewGrid.h"
#include "screens/account/frmTamarindledger.h"
#include "screens/currency/frmConsolidated.h"
#include "screens/currency/frmCrrncy.h"
#include "screens/details/frmAcctDtl.h"
#include "screens/details/frmSetReminder.h"
#include "ui_frmMDI.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QDesktopServices>
#include <QFile>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QUrl>

namespace {

// Object names of the three top-level screens. They are matched against objectName() to choose the
// recorded startup screen and the screens EnableDisableMenus closes. EnableDisableMenus indexes
// them 0 to 2, so their order matters.
const QStringList ScreenNames = {QStringLiteral("frmTamarindledger"), QStringLiteral("frmConsolidated"),
                                 QStringLiteral("frmCrrncy")};

} // namespace

frmMDI::frmMDI(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::frmMDI>()), m_context(context) {
    m_ui->setupUi(this);
    m_ui->mdiArea->setViewMode(QMdiArea::SubWindowView);
    // The Account menu stays disabled until EnableDisableMenus is told that the account screen is
    // showing.
    m_ui->mnuAccount->menuAction()->setEnabled(false);

    connect(m_ui->mnuShwAccnt, &QAction::triggered, this, [this] { runCommand([this] { showAccountScreen(); }); });
    connect(m_ui->mnuCategorized, &QAction::triggered, this, [this] { runCommand([this] { showConsolidatedScreen(); }); });
    connect(m_ui->mnuCrrncy, &QAction::triggered, this, [this] { runCommand([this] { showCurrencyScreen(); }); });
    connect(m_ui->mnuDltCrrntAccnt, &QAction::triggered, this, &frmMDI::exitProgram);
    // Builds a slot that runs one member of the account screen and does nothing when no account
    // screen is open; the member pointer lets New, Save and Delete share this wrapper.
    const auto onAccountScreen = [this](void (frmTamarindledger::*command)()) {
        return [this, command] {
            runCommand([this, command] {
                if (frmTamarindledger* screen = accountScreen())
                    (screen->*command)();
            });
        };
    };
    connect(m_ui->mnuNew, &QAction::triggered, this, [this, onAccountScreen] {
        onAccountScreen(&frmTamarindledger::StartNewAccount)();
        // New also closes any open details screen, since that screen was opened for the account
        // shown before.
        closeAccountDetails();
    });
    connect(m_ui->mnuSave, &QAction::triggered, this, onAccountScreen(&frmTamarindledger::SaveNewAccountFromScreen));
    connect(m_ui->mnuDel, &QAction::triggered, this, onAccountScreen(&frmTamarindledger::DeleteCurrentAccount));
    connect(m_ui->mnuChnge, &QAction::triggered, this, [this] { runCommand([this] { renameAccount(); }); });
    connect(m_ui->mnuAcctDtl, &QAction::triggered, this, [this] { runCommand([this] { accountDetails(); }); });
    connect(m_ui->mnuMemoOpen, &QAction::triggered, this, &frmMDI::openMemo);
    connect(m_ui->mnuDBDir, &QAction::triggered, this, &frmMDI::openDatabaseDirectory);
    connect(m_ui->mnuWindow, &QMenu::aboutToShow, this, &frmMDI::fillWindowMenu);
    connect(m_ui->mnuExportHTML, &QAction::triggered, this, [this] { DoHTMLReport(); });
    connect(m_ui->mnuTip, &QAction::triggered, this, [this] { runCommand([this] { ShowStartupTip(m_context, 2, this); }); });
    connect(m_ui->mnuHelp, &QAction::triggered, this, [this] { showHelp(HelpTopic()); });
    connect(m_ui->mnuStart, &QAction::triggered, this, [this] { showHelp(QStringLiteral("introduction.htm#start")); });
    connect(m_ui->mnuAbout, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("About ") + ProgramTitle(),
                           QStringLiteral("<b>%1</b><br>Version %2<br>Keeps your investment accounts and tells how "
                                          "fast each has grown.")
                               .arg(ProgramTitle(), ProgramVersion()));
    });
    connect(m_ui->mnuSecurity, &QAction::triggered, this, [this] { runCommand([this] { security(); }); });
    connect(m_ui->mnuBackupDBFile, &QAction::triggered, this, [this] { runCommand([this] { backup(); }); });
    // Compaction catches its own DbError, so it is not wrapped in runCommand.
    connect(m_ui->mnuCompactDB, &QAction::triggered, this, [this] { compact(); });
    connect(m_ui->mnuSetReminder, &QAction::triggered, this, [this] {
        runCommand([this] {
            frmSetReminder dialog(m_context, this);
            dialog.exec();
        });
    });
    // The detail screen, when active, decides the help topic and the report.
    connect(m_ui->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Deactivation passes a null window, and that leaves the flag unchanged, as does
        // activating any screen other than the two types checked below.
        if (!window || !window->widget())
            return;
        if (qobject_cast<frmAcctDtl*>(window->widget()))
            m_context.DetailScreenActive = true;
        else if (qobject_cast<frmTamarindledger*>(window->widget()))
            m_context.DetailScreenActive = false;
    });
}

frmMDI::~frmMDI() = default;

// Looks the object up by objectName among all descendants and returns null when there is none.
QAction* frmMDI::action(const QString& name) const { return findChild<QAction*>(name); }

QMenu* frmMDI::menu(const QString& name) const { return findChild<QMenu*>(name); }

void frmMDI::setSecurityCaption(const QString& caption) { m_ui->mnuSecurity->setText(caption); }

// Gives the widgets of visible subwindows in creation order.
QList<QWidget*> frmMDI::screens() const {
    QList<QWidget*> result;
    // A closed screen lingers until deleted; it is no longer loaded.
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->widget() && !window->isHidden())
            result.append(window->widget());
    return result;
}

// Gives the first account screen in creation order, or null when none is visible.
frmTamarindledger* frmMDI::accountScreen() const {
    for (QWidget* screen : screens())
        if (auto* account = qobject_cast<frmTamarindledger*>(screen))
            return account;
    return nullptr;
}

template <class Screen> Screen* frmMDI::showScreen() {
    Screen* screen = nullptr;
    // If several screens match, the last one in creation order is reused.
    for (QWidget* open : screens())
        if (auto* same = qobject_cast<Screen*>(open))
            screen = same;
    if (!screen) {
        screen = new Screen(m_context, *this);
        QMdiSubWindow* window = m_ui->mdiArea->addSubWindow(screen);
        // WA_DeleteOnClose frees the subwindow and its screen once closed; until then screens()
        // skips it because it is hidden.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showMaximized();
    }
    // The screen's parent is the subwindow made by addSubWindow, so activation works for both new
    // and reused screens.
    m_ui->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->parentWidget()));
    return screen;
}

frmTamarindledger* frmMDI::showAccountScreen() {
    frmTamarindledger* screen = showScreen<frmTamarindledger>();
    // The flag is set here directly rather than left to the activation handler.
    m_context.DetailScreenActive = false;
    return screen;
}

// Closes every visible details screen; each is deleted on close.
void frmMDI::closeAccountDetails() {
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList())
        if (qobject_cast<frmAcctDtl*>(window->widget()) && !window->isHidden())
            window->close();
}

bool frmMDI::accountDetailsOpen() const {
    for (QWidget* screen : screens())
        if (qobject_cast<frmAcctDtl*>(screen))
            return true;
    return false;
}

// Needs an open account screen. Any older details screen is closed first so only one is shown, and
// the new one receives the account screen's title. The Account Detail item is disabled while it is
// open.
void frmMDI::ShowAccountDetails() {
    frmTamarindledger* account = accountScreen();
    if (!account)
        return;
    closeAccountDetails();
    auto* details = new frmAcctDtl(m_context, *this, account->windowTitle());
    QMdiSubWindow* window = m_ui->mdiArea->addSubWindow(details);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    m_ui->mnuAcctDtl->setEnabled(false);
    m_context.DetailScreenActive = true;
}

void frmMDI::showConsolidatedScreen() { showScreen<frmConsolidated>(); }

void frmMDI::showCurrencyScreen() { showScreen<frmCrrncy>(); }

// Re-enables all three screen items. When unload is set, it closes every other top-level screen so
// that screenName stays the only one, then disables the item of the screen now showing. Only the
// account screen enables the Account menu; an unknown screenName leaves all three items enabled
// and the Account menu as it was.
void frmMDI::EnableDisableMenus(bool unload, const QString& screenName) {
    m_ui->mnuShwAccnt->setEnabled(true);
    m_ui->mnuCategorized->setEnabled(true);
    m_ui->mnuCrrncy->setEnabled(true);
    if (unload)
        for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList())
            if (window->widget() && ScreenNames.contains(window->widget()->objectName()) &&
                window->widget()->objectName() != screenName)
                window->close();
    if (screenName == ScreenNames[0]) {
        m_ui->mnuShwAccnt->setEnabled(false);
        m_ui->mnuAccount->menuAction()->setEnabled(true);
    } else if (screenName == ScreenNames[1]) {
        m_ui->mnuCategorized->setEnabled(false);
        m_ui->mnuAccount->menuAction()->setEnabled(false);
    } else if (screenName == ScreenNames[2]) {
        m_ui->mnuCrrncy->setEnabled(false);
        m_ui->mnuAccount->menuAction()->setEnabled(false);
    }
}

void frmMDI::showHelp(const QString& topic) {
    if (topic.isEmpty())
        return;
    // The help window is created once, parented to the main window, and reused by later calls.
    if (!m_help)
        m_help = new frmHelp(this);
    m_help->showTopic(topic);
}

void frmMDI::security() {
    Dialogs& dialogs = m_context.dialogs;
    // With no login stored, the Add dialog is shown without blocking and deletes itself on close.
    // Adding a login changes the menu caption, and acceptance, even after an empty-field message,
    // opens the account screen.
    if (!m_context.LoginRequired) {
        auto* add = new frmLogin(m_context, frmLogin::Use::Add, this);
        add->setAttribute(Qt::WA_DeleteOnClose);
        connect(add, &frmLogin::added, this, [this] { setSecurityCaption(QStringLiteral("Remove Login Security")); });
        connect(add, &QDialog::accepted, this, [this] { runCommand([this] { showAccountScreen(); }); });
        add->show();
        return;
    }
    if (dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                         QStringLiteral("Remove Security"),
                         QStringLiteral("Do you like to remove login dialog box each time you open the "
                                        "Tamarindledger?")}) != Dialogs::Answer::Yes)
        return;
    // Removing an existing login needs a fresh successful check; a cancel or three failures leave
    // LoginPassed false and keep the login.
    frmLogin verify(m_context, frmLogin::Use::Verify, this);
    verify.exec();
    if (!m_context.LoginPassed)
        return;
    LoginSecurity::Remove(*m_context.AppDatabase);
    dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                     QStringLiteral("Remove Security"), QStringLiteral("The security has been successfully removed.")});
    m_context.LoginRequired = false;
    setSecurityCaption(QStringLiteral("Add Login Security"));
}

void frmMDI::backup() {
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                   QStringLiteral("Tamarindledger: Database backup to a file"),
                                   QStringLiteral("This action will close the Application. Do you like to proceed?")}) !=
        Dialogs::Answer::Yes)
        return;
    frmBackup dialog(m_context, this);
    // Only an accepted dialog, meaning the copy was made, ends the program; cancelling keeps it
    // running.
    if (dialog.exec() == QDialog::Accepted)
        endProgram();
}

void frmMDI::compact() {
    if (m_context.dialogs.message(
            {Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, ProgramTitle(),
             QStringLiteral("Before compacting the database, you should backup the database file. \r\n\r\nThis action "
                            "will close the Application.\r\n\r\nDo you like to compact the database?")}) !=
        Dialogs::Answer::Yes)
        return;
    // The wait cursor is restored on both paths before the program ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Maintenance::CompactDataFile(m_context.AppDatabase);
        m_context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                                   QStringLiteral("Database has been compacted.")});
    } catch (const DbError& error) {
        // On failure the database handle is dropped before the message is shown; endProgram then
        // finds it already reset.
        m_context.AppDatabase.reset();
        m_context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                                   QStringLiteral("Repair unsuccessful! Replacing with Old file.\rError number: %1\r%2")
                                       .arg(error.code())
                                       .arg(error.text())});
    }
    QApplication::restoreOverrideCursor();
    // The program ends after compaction whether it succeeded or not.
    endProgram();
}

void frmMDI::endProgram() {
    // The data file is closed: the screens ask nothing and record nothing.
    m_context.AppDatabase.reset();
    // close() runs closeEvent, which records no startup screen because the database handle is now
    // null.
    close();
}

void frmMDI::closeEvent(QCloseEvent* event) {
    // Each visible top-level screen writes its name to StrtupFrm in creation order, so the last
    // one is the value the next start reads.
    if (m_context.AppDatabase) {
        for (QWidget* screen : screens())
            if (ScreenNames.contains(screen->objectName()))
                m_context.AppDatabase->exec(QStringLiteral("UPDATE APPLICATION SET StrtupFrm = ?"),
                                            {screen->objectName()});
    }
    // Each screen asks its own closing questions and may keep the program open.
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList()) {
        // The first subwindow that refuses to close cancels the whole close; the ones already
        // closed stay closed.
        if (!window->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void frmMDI::exitProgram() {
    // The screens go first, so the main window finds none to record.
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList())
        if (!window->close())
            return;
    close();
}

// Only DbError is caught: the message title carries the error code and the body carries its text.
// Other exceptions pass through.
void frmMDI::runCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const DbError& error) {
        m_context.dialogs.message({Dialogs::Icon::Critical, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   QStringLiteral("Error: %1").arg(error.code()), error.text()});
    }
}

void frmMDI::renameAccount() {
    frmTamarindledger* screen = accountScreen();
    if (!screen)
        return;
    // The key comes from the shared context, so the rename applies to the selected account; a
    // declined or failed rename returns before any menu changes.
    clsAccount accounts(*m_context.AppDatabase, m_context.dialogs);
    const int key = m_context.CurrentAcctKey;
    if (!accounts.RenameAccount(key, accounts.AccountNameByKey(key)))
        return;
    // After a rename the account counts as saved, so Save is off and New, Change and Delete are
    // on. The screen then rebuilds its dynamic menu and takes the stored name as its title.
    m_ui->mnuSave->setEnabled(false);
    m_ui->mnuChnge->setEnabled(true);
    m_ui->mnuNew->setEnabled(true);
    m_ui->mnuDel->setEnabled(true);
    screen->CreateDynamicMenu();
    screen->setWindowTitle(accounts.AccountNameByKey(key));
}

void frmMDI::accountDetails() {
    // A placeholder account has not been saved yet, so no details can be written or browsed for
    // it.
    if (clsAccount(*m_context.AppDatabase, m_context.dialogs).IsPlaceholderAccount(m_context.CurrentAcctKey))
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   ProgramTitle(),
                                   QStringLiteral("You need to first save the New Account, \r\nbefore you write "
                                                  "or browse account detail.")});
    else
        ShowAccountDetails();
}

void frmMDI::openMemo() {
    const QString path = m_context.paths.home() + QStringLiteral("/memo.txt");
    // The memo is created with one line only when missing. QSaveFile replaces the target only on
    // commit, so a failed write leaves no partial file. The path is opened whether or not creation
    // worked.
    if (!QFile::exists(path)) {
        QSaveFile memo(path);
        if (memo.open(QIODevice::WriteOnly | QIODevice::Text)) {
            memo.write("This space can be used as memo.\n");
            memo.commit();
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void frmMDI::openDatabaseDirectory() {
    const Dialogs::Answer answer = m_context.dialogs.message(
        {Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo, Dialogs::Answer::No, ProgramTitle(),
         QStringLiteral("The database directory is: %1\r\nDo you like to open the directory?\r\n"
                        "Note: Moving or changing the database file may erase all the information.")
             .arg(m_context.paths.dataFile())});
    // The folder is opened only on an explicit Yes; No is the default.
    if (answer == Dialogs::Answer::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_context.paths.databaseDir()));
}

void frmMDI::fillWindowMenu() {
    // The menu is rebuilt each time it is about to show, so its entries match the current
    // subwindows; the active one is checked, and each entry activates its own subwindow.
    m_ui->mnuWindow->clear();
    QMdiSubWindow* active = m_ui->mdiArea->activeSubWindow();
    for (QMdiSubWindow* window : m_ui->mdiArea->subWindowList()) {
        QAction* entry = m_ui->mnuWindow->addAction(window->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(window == active);
        connect(entry, &QAction::triggered, this, [this, window] { m_ui->mdiArea->setActiveSubWindow(window); });
    }
}

// Walks every visible screen, and the last match decides the topic. For an account or details
// screen, DetailScreenActive chooses the detail page, otherwise the account screen's current tab
// chooses it; without an account screen the entry is skipped. Any other screen gives the
// introduction page, and with no screens the topic is empty, which showHelp ignores.
QString frmMDI::HelpTopic() const {
    QString topic;
    for (QWidget* screen : screens()) {
        if (qobject_cast<frmTamarindledger*>(screen) || qobject_cast<frmAcctDtl*>(screen)) {
            const frmTamarindledger* account = accountScreen();
            if (m_context.DetailScreenActive)
                topic = QStringLiteral("getting_started.htm#accountdetail");
            else if (!account)
                continue;
            else if (account->currentTab() == frmTamarindledger::Entries)
                topic = QStringLiteral("getting_started.htm#accountscreen");
            else if (account->currentTab() == frmTamarindledger::Rates)
                topic = QStringLiteral("getting_started.htm#tab2");
            else if (account->currentTab() == frmTamarindledger::Projection)
                topic = QStringLiteral("getting_started.htm#tab3");
        } else if (qobject_cast<frmConsolidated*>(screen)) {
            topic = QStringLiteral("getting_started.htm#consolidatedscreen");
        } else if (qobject_cast<frmCrrncy*>(screen)) {
            topic = QStringLiteral("getting_started.htm#currencyscreen");
        } else {
            topic = QStringLiteral("Introduction.htm");
        }
    }
    return topic;
}

// Makes the same walk as HelpTopic and pairs the object name of the grid to export with a report
// title. Screens of other types leave the result as it was, and with no match it stays empty. The
// account name comes from CurrentAcctKey, so it names the selected account.
std::optional<frmMDI::ReportTarget> frmMDI::reportTarget() const {
    std::optional<ReportTarget> target;
    for (QWidget* screen : screens()) {
        if (qobject_cast<frmTamarindledger*>(screen) || qobject_cast<frmAcctDtl*>(screen)) {
            const frmTamarindledger* account = accountScreen();
            const QString name = clsAccount(*m_context.AppDatabase, m_context.dialogs)
                                     .AccountNameByKey(m_context.CurrentAcctKey);
            if (m_context.DetailScreenActive)
                target = ReportTarget{QStringLiteral("vsFGAcctDtl"), QStringLiteral("Account Detail: ") + name};
            else if (!account)
                continue;
            else if (account->currentTab() == frmTamarindledger::Entries)
                target = ReportTarget{QStringLiteral("vsFGEntry"), QStringLiteral("Account: ") + name};
            else if (account->currentTab() == frmTamarindledger::Rates)
                target = ReportTarget{QStringLiteral("VSFGRate"), QStringLiteral("Account: ") + name};
            else if (account->currentTab() == frmTamarindledger::Projection)
                target = ReportTarget{QStringLiteral("VSFGProj"), QStringLiteral("Future Projection")};
        } else if (auto* consolidated = qobject_cast<frmConsolidated*>(screen)) {
            target = consolidated->currentTab() == frmConsolidated::Balance
                         ? ReportTarget{QStringLiteral("vsByAccount"), QStringLiteral("Consolidated Balance")}
                         : ReportTarget{QStringLiteral("vsFSAcctDtl"), QStringLiteral("Consolidated Account Details")};
        } else if (auto* currency = qobject_cast<frmCrrncy*>(screen)) {
            target = currency->currentTab() == frmCrrncy::Accounts
                         ? ReportTarget{QStringLiteral("vsFGAcctCrrncy"), QStringLiteral("Currency of Accounts")}
                         : ReportTarget{QStringLiteral("vsFGCrrncyFctr"), QStringLiteral("Currency Conversion Rates")};
        }
    }
    return target;
}

void frmMDI::DoHTMLReport(const QString& fileName) {
    const std::optional<ReportTarget> target = reportTarget();
    if (!target)
        return;
    const QAbstractItemView* view = nullptr;
    // The grid is looked up by object name in every visible screen; the last match is used, and a
    // missing grid ends the report without a message.
    for (QWidget* screen : screens())
        if (auto* found = screen->findChild<QAbstractItemView*>(target->grid))
            view = found;
    if (!view)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With no file name, the report goes to tmp.html in the home folder and is then opened in the
    // default viewer; a given file name is only written.
    const QString file = fileName.isEmpty() ? m_context.paths.home() + QStringLiteral("/tmp.html") : fileName;
    try {
        clsExport::SaveFlexEntryToHTML(ViewGrid(view), file, target->title,
                                       QLocale().toString(m_context.today(), QStringLiteral("MMM dd, yyyy")));
        if (fileName.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    } catch (const ExportError& error) {
        // An export error is shown with its number as the title; the wait cursor is restored on
        // both paths.
        m_context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   QString::number(error.number()), QStringLiteral("DoHTMLReport: ") + error.text()});
    }
    QApplication::restoreOverrideCursor();
}

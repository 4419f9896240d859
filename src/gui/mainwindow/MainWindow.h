#pragma once

#include "ScreenInView.h"
#include "core/storage/Settings.h"
#include "gui/maintenance/MaintenanceCommands.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}
class QMdiSubWindow;
class AccountScreen;
class AccountDetailsWindow;
class ConsolidatedScreen;
class CurrencyScreen;
struct AppContext;
struct ListedAccount;

// The main window: the menus and the switching between screens. The Tools
// menu's maintenance, the report and the window's placement have classes of
// their own.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // The security command and the password change as a login is or is not required.
    void showLoginRequired(bool required);

    void showScreen(StartupScreen screen);
    // Opens the account screen, loading it when needed.
    AccountScreen* showAccountScreen();
    AccountScreen* accountScreen() const;
    void showConsolidatedScreen();
    // Opens the detail screen of the current account anew.
    void showAccountDetails();
    // False when the user kept the details window open.
    bool closeAccountDetails();
    bool accountDetailsOpen() const;
    void showCurrencyScreen();
    // Sets the menus for the screen that opens.
    void setMenusFor(StartupScreen screen);

    // Runs a menu command; a database failure is shown, not thrown on.
    void runCommand(const std::function<void()>& command, const QString& notDone = QString());
    void importEntries();
    void exportEntries();

    // The help topic of the screen in use.
    QString helpTopic() const;
    // The grid a report of the screen in view shows, and its title.
    std::optional<ScreenInView::ReportTarget> reportTarget() const;
    // Writes the grid in view to the file; without one, to the file the user
    // chooses, which is then opened in their browser.
    void writeReport(const QString& fileName = QString());
    // Ends as Exit does, but asks nothing: what is typed and not saved is
    // left out of the data file. For a logout or a signal.
    void endWithoutQuestions();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QList<QWidget*> screens() const;
    // Which of the screens that start-up can open this is.
    static std::optional<StartupScreen> screenKind(const QWidget* screen);
    template <class Screen> Screen* openScreen(StartupScreen kind);
    // False when a screen stays open because the user kept typing there.
    bool closeScreensOtherThan(StartupScreen kind);
    void connectScreen(AccountScreen* screen);
    void connectScreen(ConsolidatedScreen* screen);
    void connectScreen(CurrencyScreen* screen);
    void fillOpenAccountMenu(const QList<ListedAccount>& accounts);
    void openAccount(int accountKey);
    void markOpenAccount(int accountKey);
    void setAccountCommands(bool newAccountUnsaved);
    void renameAccount();
    void accountDetails();
    void openMemo();
    void fillWindowMenu();
    void showHelp(const QString& topic);
    void connectMaintenanceCommands();
    void endProgram();
    void recordStartupScreen();

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppContext& m_context;
    MaintenanceCommands m_maintenance;
    class HelpWindow* m_help = nullptr;
};

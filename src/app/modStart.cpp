/*
 * Runs the program's startup sequence. SubMain prepares the home folder, takes the single-instance
 * lock, opens or creates the data file and brings its schema up to date. It then opens the first
 * screen, trims the error log, offers the startup tip and scans reminders. Each failure shows a
 * message and returns status 1. Success returns no status when a main window exists, so the event
 * loop runs, and 0 otherwise. openFirstScreen either requires a login or follows the stored
 * startup screen, and it creates the main window this object owns.
 */
#include "modStart.h"

#include "app/ErrorLog.h"
#include "db/Settings.h"
#include "db/clsCreateMDB.h"
#include "db/clsModifyMDB.h"
#include "frmLogin.h"
#include "frmMDI.h"
#include "frmTip.h"
#include "screens/account/frmTamarindledger.h"
#include "screens/details/clsRmndr.h"
#include "screens/details/frmReminder.h"
#include "platform/AppContext.h"
#include "platform/Program.h"

namespace {

// Builds the critical message used when the data file can't be opened or read, titled with the
// error code and naming the path.
Dialogs::Message dataFileFailure(const QString& path, const DbError& error) {
    return {Dialogs::Icon::Critical, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
            QStringLiteral("Error: %1").arg(error.code()),
            QStringLiteral("The data file %1 could not be opened:\n%2").arg(path, error.text())};
}

} // namespace

modStart::modStart(AppContext& context)
    : m_context(context), m_instance(context.paths.lockFile()) {}

modStart::~modStart() = default;

std::optional<int> modStart::SubMain() {
    Dialogs& dialogs = m_context.dialogs;
    if (!m_context.paths.prepare()) {
        dialogs.message({Dialogs::Icon::Critical, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                         ProgramTitle(),
                         QStringLiteral("The folder %1 could not be made.").arg(m_context.paths.home())});
        return 1;
    }
    if (!m_instance.acquire()) {
        dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                         ProgramTitle(), ProgramTitle() + QStringLiteral(" is already running.")});
        return 1;
    }
    if (!openDataFile())
        return 1;

    try {
        // Database errors while reading settings or building the first screen are reported like a
        // failed open.
        if (!openFirstScreen())
            return 1;
    } catch (const DbError& error) {
        dialogs.message(dataFileFailure(m_context.paths.dataFile(), error));
        return 1;
    }

    m_context.log.TrimErrorLog();
    ShowStartupTip(m_context, 1, m_mainWindow.get());
    scanReminders();
    return m_mainWindow ? std::nullopt : std::optional(0);
}

bool modStart::openFirstScreen() {
    // A missing settings row is treated as default settings.
    const SettingsRow settings = readSettingsRow(*m_context.AppDatabase).value_or(SettingsRow{});
    m_context.LoginRequired = settings.loginRequired();
    if (m_context.LoginRequired) {
        frmLogin login(m_context, frmLogin::Use::Login);
        login.exec();
        // Using up every attempt ends startup with status 1; a cancelled login returns true with
        // no main window.
        if (login.attemptsUsedUp())
            return false;
        if (m_context.LoginPassed) {
            m_mainWindow = std::make_unique<frmMDI>(m_context);
            m_mainWindow->show();
            m_mainWindow->setSecurityCaption(QStringLiteral("Remove Login Security"));
            m_mainWindow->showAccountScreen();
        }
    } else if (const std::optional<QString> screen = settings.startupScreen()) {
        m_mainWindow = std::make_unique<frmMDI>(m_context);
        m_mainWindow->show();
        if (*screen == QLatin1String("frmConsolidated"))
            m_mainWindow->showConsolidatedScreen();
        else if (*screen == QLatin1String("frmCrrncy"))
            m_mainWindow->showCurrencyScreen();
        else
            m_mainWindow->showAccountScreen();
    }
    // With a blank stored user name, the caption offers to add a login; this runs after the login
    // branch and overrides the caption set there.
    if (m_mainWindow && settings.USR.trimmed().isEmpty())
        m_mainWindow->setSecurityCaption(QStringLiteral("Add Login Security"));
    return true;
}

bool modStart::openDataFile() {
    const QString path = m_context.paths.dataFile();
    try {
        // The upgrade runs only when the schema is behind; a DbError from opening or upgrading
        // drops the handle before the failure is reported.
        m_context.AppDatabase = clsCreateMDB(m_context.paths, m_context.dialogs).OpenOrCreateDatabase();
        clsModifyMDB upgrade(*m_context.AppDatabase, m_context.dialogs);
        if (!upgrade.SchemaIsCurrent())
            upgrade.Upgrade();
        return true;
    } catch (const DbError& error) {
        m_context.AppDatabase.reset();
        m_context.dialogs.message(dataFileFailure(path, error));
        return false;
    }
}

void modStart::scanReminders() {
    QWidget* parent = m_mainWindow.get();
    // Each reminder is put to the user through frmReminder, parented to the main window, which may
    // be null.
    clsRmndr(m_context, [parent](const clsRmndr::Reminder& reminder) { return frmReminder::ask(reminder, parent); })
        .ScanAll();
}

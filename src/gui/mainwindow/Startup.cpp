/*
 * Drives the program's start: run makes the home folder, takes the one-copy lock and opens the
 * data file by one of three paths. A sealed file opens through the login; a plain file where an
 * encrypted one is expected opens as the user chooses; any other file is opened or made. The file
 * is then upgraded and the day's snapshot taken, and the first screen, conflicted copies, tip and
 * reminders follow. Each step returns an exit status to end with, or nullopt to go on, and they
 * share m_context.database and m_mainWindow. endOnSignal only sets m_endRequested and cancels
 * dialogs; run checks that flag between steps.
 */
#include "Startup.h"

#include "MainWindow.h"
#include "core/details/ReminderScan.h"
#include "core/program/AppContext.h"
#include "core/program/ErrorLog.h"
#include "core/program/Program.h"
#include "core/storage/DataFile.h"
#include "core/storage/EncryptedHome.h"
#include "core/storage/FileCheck.h"
#include "core/storage/ConflictedCopies.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Snapshots.h"
#include "core/storage/Settings.h"
#include "gui/account/AccountScreen.h"
#include "gui/details/ReminderDialog.h"
#include "gui/help/TipDialog.h"
#include "gui/maintenance/CompareCopyDialog.h"
#include "gui/maintenance/LoginDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

// Every failure to use the data file at start-up is told with the same heading and the data file's
// path; refuseDataFile and offerCheck both use it.
Dialogs::Message dataFileFailure(const AppContext& context, const DbError& error) {
    return databaseFailure(error, QStringLiteral("The program could not start"), context.paths.dataFile(), context.log);
}

} // namespace

// The lock is only tied to the home's lock file here; run asks for it with acquire, and only after
// the home folder was made.
Startup::Startup(AppContext& context)
    : m_context(context), m_instance(context.paths.lockFile()) {}

// Defined here, where MainWindow is a complete type, because the unique_ptr member must be able to
// delete it.
Startup::~Startup() = default;

std::optional<int> Startup::run() {
    Dialogs& dialogs = m_context.dialogs;
    // Without the home folder nothing else can be made, so start-up ends with 1 before the lock or
    // any file is touched.
    if (!m_context.paths.prepare()) {
        dialogs.message({Dialogs::Icon::Critical, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                         programTitle(),
                         QStringLiteral("The program could not start: the folder %1 could not be made. Check that "
                                        "the folder above it exists and that you may write to it, or start the "
                                        "program with another home (--home).")
                             .arg(m_context.paths.home())});
        return 1;
    }
    // A returned text is the refusal to show, and start-up ends with 1; nullopt lets start-up go
    // on.
    if (const std::optional<QString> refusal = m_instance.acquire()) {
        dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                         *refusal});
        return 1;
    }
    // Done only once the lock is held, so no other copy of the program on this home can be writing
    // a snapshot at the same time.
    Snapshots::removeUnfinished(m_context.paths.dataFile());
    // From here a signal to end is answered: during start-up by cancelling
    // the dialog shown and going no further.
    m_endingSignals = std::make_unique<EndingSignals>([this] { endOnSignal(); });
    // A signal during the open cancels its dialog; when the open still returns nullopt, the flag
    // check below ends start-up with 0 before any screen is made.
    if (const std::optional<int> status = openDataFile())
        return status;
    if (m_endRequested)
        return 0;

    // A DbError from the first screen or the page check is handled like an open failure: the
    // window and database are dropped and 1 is returned.
    try {
        if (const std::optional<int> status = openFirstScreen())
            return status;
        // The file's pages were scanned while the window read it: nothing of
        // a damaged file is shown, and no tip or reminder runs on it.
        m_context.database->awaitPageCheck();
    } catch (const DbError& error) {
        return refuseDataFile(error);
    }

    m_context.log.trim();
    // Conflicted copies are told only with a window open, so after any login.
    if (m_mainWindow && !m_endRequested)
        tellConflictedCopies();
    if (!m_endRequested)
        showTipOfTheDay(m_context, 1, m_mainWindow.get());
    if (!m_endRequested)
        scanReminders();
    // From here endOnSignal ends the window itself instead of only cancelling dialogs.
    m_started = true;
    // A signal that came during the tip or the reminders: the window just made is ended at once,
    // and run returns 0.
    if (m_mainWindow && m_endRequested)
        m_mainWindow->endWithoutQuestions();
    // With a window and no signal the result is nullopt and the program runs on. With no window
    // (no login set and no start-up screen in the settings) the result is 0, and the program ends.
    return m_mainWindow && !m_endRequested ? std::nullopt : std::optional(0);
}

void Startup::tellConflictedCopies() {
    const QString path = m_context.paths.dataFile();
    const SealedFile* seal = m_context.database->seal();
    const std::vector<DataFileSummary> copies = conflictedCopies(path, seal);
    if (copies.empty())
        return;
    // Yes is the default answer; No or a dismissed dialog leaves the copies alone.
    if (m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes,
                                   programTitle(), conflictedCopiesText(summariseDataFile(path, seal), copies)}) !=
        Dialogs::Answer::Yes)
        return;
    QStringList paths;
    for (const DataFileSummary& copy : copies)
        paths << copy.path;
    // All copies found go to one compare dialog, parented to the window.
    CompareCopyDialog(m_context, paths, m_mainWindow.get()).exec();
}

void Startup::endOnSignal() {
    m_endRequested = true;
    // Up to 50 modal widgets are closed, the active one each time; a QDialog is rejected so its
    // exec returns. The bound ends the loop if one stays up.
    for (int open = 0; open < 50 && QApplication::activeModalWidget(); ++open)
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        else
            QApplication::activeModalWidget()->close();
    // During start-up cancelling is all that is done: run checks m_endRequested after each step.
    if (!m_started || !m_mainWindow)
        return;
    // While a modal widget is still up or a nested event loop runs (loop level above 1), the
    // window's end would pull it from under its caller. The attempt is therefore retried 10 ms
    // later and tied to the window, so it is dropped if the window goes first.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(10, m_mainWindow.get(), [this] { endOnSignal(); });
        return;
    }
    m_mainWindow->endWithoutQuestions();
}

std::optional<int> Startup::openFirstScreen() {
    // A missing settings row counts as the defaults.
    const SettingsRow settings = readSettingsRow(*m_context.database).value_or(SettingsRow{});
    m_context.loginRequired = settings.loginRequired();
    if (m_context.loginRequired) {
        // An encrypted file was opened by the login already.
        if (!m_context.loginPassed) {
            LoginDialog login(m_context, LoginDialog::Use::Login);
            login.exec();
            // Nothing of the data shows before a login: no tip, no reminder.
            if (!m_context.loginPassed)
                return login.attemptsUsedUp() ? 1 : 0;
        }
        m_mainWindow = std::make_unique<MainWindow>(m_context);
        m_mainWindow->show();
        m_mainWindow->showLoginRequired(true);
        m_mainWindow->showAccountScreen();
    } else if (const std::optional<StartupScreen> screen = settings.startupScreen()) {
        m_mainWindow = std::make_unique<MainWindow>(m_context);
        m_mainWindow->show();
        m_mainWindow->showScreen(*screen);
    }
    // With a blank user name (empty after trimming) the window is told no login is needed, even
    // after the login branch above.
    if (m_mainWindow && settings.user.trimmed().isEmpty())
        m_mainWindow->showLoginRequired(false);
    return std::nullopt;
}

std::optional<int> Startup::unlockDataFile() {
    LoginDialog login(m_context, LoginDialog::Use::Login);
    login.exec();
    // A cancelled login ends quietly, as with a plain file.
    if (!m_context.database)
        return login.attemptsUsedUp() ? 1 : 0;
    // A file opened with its recovery key asks at once for a new password through the change
    // dialog.
    if (login.recovered()) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(),
                                   QStringLiteral("The data file is open with its recovery key. Choose a new "
                                                  "password now; until you do, the old one still opens it.")});
        LoginDialog(m_context, LoginDialog::Use::Change).exec();
    }
    return std::nullopt;
}

std::optional<int> Startup::openDataFile() {
    const QString path = m_context.paths.dataFile();
    try {
        if (DataFile::isSealed(path)) {
            if (const std::optional<int> status = unlockDataFile())
                return status;
        } else if (QFileInfo::exists(path) && EncryptedHome::expected(m_context.paths)) {
            if (const std::optional<int> status = answerPlainDataFile())
                return status;
            // The read-only choice skips the upgrade and the snapshot below.
            if (m_context.database->isReadOnly())
                return std::nullopt; // no upgrade and no snapshot: nothing is written
        } else {
            m_context.database = DataFile(m_context.paths, m_context.dialogs).openOrCreate();
        }
        // The schema is brought up to date before the snapshot, so the day's copy is of the
        // upgraded file.
        SchemaUpgrade upgrade(*m_context.database, m_context.dialogs);
        if (!upgrade.isCurrent())
            upgrade.run();
        takeDailySnapshot();
        return std::nullopt;
    } catch (const DbError& error) {
        return refuseDataFile(error);
    }
}

std::optional<int> Startup::answerPlainDataFile() {
    const Dialogs::Answer answer = m_context.dialogs.message(
        {Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Cancel, programTitle(),
         EncryptedHome::plainFileFoundText(m_context.paths) +
             QStringLiteral("\n\nYes: encrypt it now with your login's password.\nNo: open it only to read it; "
                            "nothing is saved.\nCancel: end the program and leave the file as it is.")});
    const QString path = m_context.paths.dataFile();
    if (answer == Dialogs::Answer::No) {
        m_context.database = DataFile::openToRead(path);
        return std::nullopt;
    }
    // Cancel, or a dialog dismissed by a signal, ends with 0 and leaves the file as it is.
    if (answer != Dialogs::Answer::Yes)
        return 0;
    m_context.database = DataFile::open(path);
    LoginDialog encrypt(m_context, LoginDialog::Use::Encrypt);
    encrypt.exec();
    // With no seal after the encrypt dialog, the file was not encrypted: the plain file is closed
    // and start-up ends with 0.
    if (!m_context.database->seal()) {
        m_context.database.reset();
        return 0;
    }
    return std::nullopt;
}

int Startup::refuseDataFile(const DbError& error) {
    // The window goes before the database it shows.
    m_mainWindow.reset();
    m_context.database.reset();
    m_context.dialogs.message(dataFileFailure(m_context, error));
    // Only a file refused as damaged or changed is offered the check; other failures end after the
    // message.
    if (DataFile::refusedAsDamagedOrChanged(error))
        offerCheck(m_context.paths.dataFile());
    return 1;
}

void Startup::takeDailySnapshot() {
    try {
        Snapshots::takeDailyIfDue(*m_context.database);
    } catch (const DbError& error) {
        // No copy is kept of a file found damaged, and it is not opened.
        if (DataFile::refusedAsDamagedOrChanged(error))
            throw;
        // A safety net, not a guard: the data file opens without it.
        m_context.tellFailure(error, QStringLiteral("Today's snapshot of the data file was not kept; the data file "
                                                    "itself is as it was"));
    }
}

void Startup::offerCheck(const QString& path) {
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes,
                                   programTitle(),
                                   QStringLiteral("Check the data file now? The check reads it, changes nothing "
                                                  "and tells all it finds.")}) != Dialogs::Answer::Yes)
        return;
    try {
        // Opened on its own, apart from the context's database, which refuseDataFile has already
        // reset.
        std::unique_ptr<Database> db = Database::open(path);
        const FileCheck check = checkDataFile(*db, m_context.log);
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(), check.report()});
    } catch (const DbError& error) {
        // A file that cannot even be opened for the check is told with the same failure message as
        // at start-up.
        m_context.dialogs.message(dataFileFailure(m_context, error));
    }
}

void Startup::scanReminders() {
    QWidget* parent = m_mainWindow.get();
    // Each reminder is asked in a dialog over the window, or with no parent when no window was
    // opened.
    ReminderScan(m_context, [parent](const ReminderScan::Reminder& reminder) { return ReminderDialog::ask(reminder, parent); })
        .scanAll();
}

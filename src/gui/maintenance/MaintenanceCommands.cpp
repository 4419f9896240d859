/*
 * Carries out the maintenance menu's commands against the shared AppContext, with the given window
 * as parent. Commands that change or remove an existing login first run a Verify LoginDialog and
 * go on only if it leaves loginPassed set. backup, compact and restoreSnapshot ask for
 * confirmation first and return a bool. Long work on the data file shows a wait cursor. Failures
 * thrown as DbError are passed to tellFailure with a line saying what state the file is left in,
 * and non-empty reports from HomeCopies outcomes are shown after the work.
 */
#include "MaintenanceCommands.h"

#include "BackupDialog.h"
#include "LoginDialog.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/storage/Encryption.h"
#include "core/storage/FileCheck.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Maintenance.h"
#include "core/storage/Snapshots.h"
#include "gui/widgets/BusyWork.h"
#include "gui/widgets/DesktopOpen.h"

#include <QApplication>
#include <QInputDialog>
#include <QScopeGuard>

MaintenanceCommands::MaintenanceCommands(AppContext& context, QWidget* window)
    : m_context(context), m_window(window) {}

// With a login in place the entry offers to remove it; without one it offers to add one.
QString MaintenanceCommands::securityCaption(bool loginRequired) {
    return loginRequired ? QStringLiteral("Remove &Login Security") : QStringLiteral("Add &Login Security");
}

// Toggles the login. With none, the Add dialog runs and Added is returned only if it is accepted.
// With one, the user confirms, passes Verify and the login is removed.
MaintenanceCommands::LoginChange MaintenanceCommands::security() {
    Dialogs& dialogs = m_context.dialogs;
    if (!m_context.loginRequired) {
        LoginDialog add(m_context, LoginDialog::Use::Add, m_window);
        return add.exec() == QDialog::Accepted ? LoginChange::Added : LoginChange::None;
    }
    if (dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                         QStringLiteral("Remove Security"),
                         QStringLiteral("Do you like to remove login dialog box each time you open the "
                                        "Tamarindledger?")}) != Dialogs::Answer::Yes)
        return LoginChange::None;
    LoginDialog verify(m_context, LoginDialog::Use::Verify, m_window);
    verify.exec();
    // The result is read from the context, which the Verify dialog sets on a pass and clears on a
    // cancel.
    if (!m_context.loginPassed)
        return LoginChange::None;
    Database& db = *m_context.database;
    // Only a sealed file needs the extra warning and the decryption. A plain file goes straight on
    // to removing the login.
    if (db.seal()) {
        if (dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                             QStringLiteral("Remove Security"),
                             QStringLiteral("The data file is encrypted with this password. Removing the login "
                                            "decrypts it, and the snapshots and kept copies in the program's home "
                                            "with it: from then on anyone who gets the file, or a copy of it, "
                                            "reads every account and amount.\n\nRemove the login and decrypt the "
                                            "data file and its copies?")}) != Dialogs::Answer::Yes)
            return LoginChange::None;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Decrypted first: a failure leaves the login and the encryption as they were.
        const HomeCopies::Outcome copies = Encryption::decrypt(db, m_context.paths);
        // The guard is dismissed and the cursor restored by hand, so the normal cursor is back
        // before any message box. If decrypt throws, the guard restores it while unwinding and the
        // login is left in place.
        restore.dismiss();
        QApplication::restoreOverrideCursor();
        if (const QString told = copies.text(); !told.isEmpty())
            dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                             QStringLiteral("Remove Security"), told});
    }
    // Reached for plain files and for sealed files that have just been decrypted.
    LoginSecurity::remove(db);
    dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                     QStringLiteral("Remove Security"), QStringLiteral("The security has been successfully removed.")});
    m_context.loginRequired = false;
    return LoginChange::Removed;
}

void MaintenanceCommands::changePassword() {
    // There is nothing to change without a login. The Change dialog opens only after Verify
    // passes, and it fills in the login's name itself.
    if (!m_context.loginRequired)
        return;
    LoginDialog verify(m_context, LoginDialog::Use::Verify, m_window);
    verify.exec();
    if (m_context.loginPassed)
        LoginDialog(m_context, LoginDialog::Use::Change, m_window).exec();
}

void MaintenanceCommands::newRecoveryKey() {
    Database& db = *m_context.database;
    // A plain file has no recovery key, so the command does nothing.
    if (!db.seal())
        return;
    const QString caption = QStringLiteral("New Recovery Key");
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, caption,
                                   QStringLiteral("Make a new recovery key? The data file and its copies in the "
                                                  "program's home are sealed under a new key, and the recovery key "
                                                  "you have now no longer opens them.")}) != Dialogs::Answer::Yes)
        return;
    LoginDialog verify(m_context, LoginDialog::Use::Verify, m_window);
    verify.exec();
    if (!m_context.loginPassed)
        return;
    // Rekeying needs the current password, so it is taken from the passed Verify dialog. Inside
    // the try it is wiped on both the success and the failure path.
    QString password = verify.password();
    const SealedFile current = *db.seal();
    std::optional<SealedFile> next;
    QString recoveryKey;
    try {
        runWhileBusy(m_window, QStringLiteral("Deriving the new keys…"), [&] {
            // Derived off the UI thread. Recovery::New asks for a fresh recovery key, and the
            // message below shows it from recoveryKey.
            next = current.rekeyed(password, recoveryKey, SealedFile::Recovery::New);
        });
        wipe(password);
        // The file and its home copies are sealed under the new keys. The report on the copies is
        // shown after the recovery key.
        const HomeCopies::Outcome copies = Encryption::changeKeys(db, m_context.paths, *next);
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, caption,
                                   QStringLiteral("The data file has a new recovery key, shown only this once:\n\n%1"
                                                  "\n\nWrite it down or print it, and keep it apart from the "
                                                  "computer: it opens the data file if the password is forgotten. "
                                                  "The old recovery key no longer does.")
                                       .arg(recoveryKey)});
        if (const QString told = copies.text(); !told.isEmpty())
            m_context.dialogs.message(
                {Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, caption, told});
    } catch (const DbError& error) {
        wipe(password);
        m_context.tellFailure(error, QStringLiteral("No new recovery key was made; the data file is as it was"));
    }
}

bool MaintenanceCommands::backup() {
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                   QStringLiteral("Tamarindledger: Database backup to a file"),
                                   QStringLiteral("This action will close the Application. Do you like to proceed?")}) !=
        Dialogs::Answer::Yes)
        return false;
    BackupDialog dialog(m_context, m_window);
    // True only when the dialog is accepted, which its header ties to the copy having been made.
    return dialog.exec() == QDialog::Accepted;
}

bool MaintenanceCommands::compact() {
    if (m_context.dialogs.message(
            {Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
             QStringLiteral("Before compacting the database, you should backup the database file. \r\n\r\nThis action "
                            "will close the Application.\r\n\r\nDo you like to compact the database?")}) !=
        Dialogs::Answer::Yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Given the context's owning pointer rather than the Database it holds.
        Maintenance::compactDataFile(m_context.database);
        m_context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                   QStringLiteral("Database has been compacted.")});
    } catch (const DbError& error) {
        // On failure the context is left with no open data file. The function still returns true,
        // because the user confirmed the action.
        m_context.database.reset();
        m_context.tellFailure(error, QStringLiteral("The data file was not compacted and is as it was"));
    }
    // Reached on both success and a caught DbError, so the wait cursor is always cleared here.
    QApplication::restoreOverrideCursor();
    return true;
}

bool MaintenanceCommands::restoreSnapshot() {
    const std::vector<Snapshots::Snapshot> kept = Snapshots::list(m_context.paths.dataFile());
    const QString caption = QStringLiteral("Restore from a Snapshot");
    // With no snapshot there is nothing to offer, so the user is told and nothing changes.
    if (kept.empty()) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, caption,
                                   QStringLiteral("No snapshot of the data file has been kept yet.")});
        return false;
    }
    QStringList described;
    for (const Snapshots::Snapshot& snapshot : kept)
        described << Snapshots::describe(snapshot);
    bool chosen = false;
    // Starts on the first entry and is not editable, so the text returned is one of the described
    // entries. chosen is false on cancel.
    const QString choice = QInputDialog::getItem(m_window, caption, QStringLiteral("&Snapshot (newest first):"),
                                                 described, 0, false, &chosen);
    if (!chosen)
        return false;
    // Checked, and told by what it holds, before the question.
    Snapshots::Snapshot snapshot;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // described was built from kept in the same order, so the chosen text's position in it
        // picks the matching snapshot.
        snapshot = Snapshots::inspect(*m_context.database, kept[std::size_t(described.indexOf(choice))]);
    } catch (const DbError& error) {
        QApplication::restoreOverrideCursor();
        m_context.tellFailure(error, QStringLiteral("The snapshot cannot be restored; the data file is as it was"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // The question quotes the inspected snapshot, so it names what the snapshot holds and not only
    // where it came from.
    if (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, caption,
                                   QStringLiteral("Restore the data file as it was then (%1)? Its state now is kept "
                                                  "as a snapshot first, so this can be undone. The login stays as it "
                                                  "is now (user name, password, encryption and recovery key), "
                                                  "whatever the snapshot held.")
                                       .arg(Snapshots::describe(snapshot))}) != Dialogs::Answer::Yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The snapshot returned by restore is the one named in the closing message.
        snapshot = Snapshots::restore(*m_context.database, snapshot);
    } catch (const DbError& error) {
        QApplication::restoreOverrideCursor();
        m_context.tellFailure(error, QStringLiteral("The data file was not restored and is as it was"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, caption,
                               QStringLiteral("The data file has been restored from %1.")
                                   .arg(Snapshots::describe(snapshot))});
    return true;
}

void MaintenanceCommands::checkDataFile() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The leading :: calls the free function, not this member of the same name.
    const FileCheck check = ::checkDataFile(*m_context.database, m_context.log);
    restore.dismiss();
    QApplication::restoreOverrideCursor();
    // An empty findings list gets the information icon; any finding gets the exclamation icon. The
    // report text is shown either way.
    m_context.dialogs.message({check.findings.isEmpty() ? Dialogs::Icon::Information : Dialogs::Icon::Exclamation,
                               Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(), check.report()});
}

void MaintenanceCommands::openDatabaseDirectory() {
    // Defaults to No, so dismissing the box opens nothing.
    const Dialogs::Answer answer = m_context.dialogs.message(
        {Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
         QStringLiteral("The data file is %1.\r\nDo you want to open its folder?\r\n"
                        "Note: moving or changing the data file may erase all the information.")
             .arg(m_context.paths.dataFile())});
    if (answer == Dialogs::Answer::Yes)
        openOrSayWhere(m_context.dialogs, m_context.paths.databaseDir(), QStringLiteral("The database folder"));
}

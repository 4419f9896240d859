/*
 * Turns a failed data-file call into what the user is told. inWords maps the engine's result code
 * to a reason and a remedy. databaseFailure logs the raw code and text, then builds a critical
 * message box reading "notDone: reason. remedy". Each reason is therefore written in lower case to
 * follow a colon, and each remedy as a full sentence.
 */
#include "DatabaseFailure.h"

#include "ErrorLog.h"
#include "Program.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

FailureInWords inWords(const DbError& error, const QString& dataFile, bool openedToRead) {
    const QString file = QDir::toNativeSeparators(dataFile);
    const QString folder = QDir::toNativeSeparators(QFileInfo(dataFile).absolutePath());
    // Extended result codes keep their primary code in the low eight bits, so the mask sorts them
    // into the primary cases. SQLITE_READONLY_ROLLBACK and SQLITE_BUSY_SNAPSHOT are then told
    // apart by testing the full code again.
    switch (error.code() & 0xff) {
    case SQLITE_READONLY:
        if (error.code() == SQLITE_READONLY_ROLLBACK)
            return {QStringLiteral("the data file %1 holds a save that a program ended midway, which must be rolled "
                                   "back before it can be read, and its folder %2 cannot be written to do so")
                        .arg(file, folder),
                    QStringLiteral("Make the folder writable, then try again.")};
        // Tested after the rollback case, which keeps its own message. A file the user chose to
        // open only to read is named as such before any permission is looked at.
        if (openedToRead)
            return {QStringLiteral("the data file %1 is open only to read").arg(file),
                    QStringLiteral("Nothing is saved while it is; start the program again to choose otherwise.")};
        // A file that does not exist yet, or one that is writable, leaves its folder as the cause.
        if (QFileInfo(dataFile).exists() && !QFileInfo(dataFile).isWritable())
            return {QStringLiteral("the data file %1 is read-only").arg(file),
                    QStringLiteral("Make it writable, or start the program with another home.")};
        return {QStringLiteral("the folder %1 is read-only").arg(folder),
                QStringLiteral("Make it writable, or start the program with another home.")};
    case SQLITE_CANTOPEN:
        return {QStringLiteral("the data file %1 could not be opened").arg(file),
                QStringLiteral("Check that the folder exists and that you may write to it.")};
    case SQLITE_FULL:
        return {QStringLiteral("the disk that holds %1 is full").arg(folder),
                QStringLiteral("Make room on the disk, then try again.")};
    case SQLITE_IOERR:
        return {QStringLiteral("the disk that holds %1 could not be read or written").arg(folder),
                QStringLiteral("Check the disk, then try again.")};
    case SQLITE_BUSY:
        if (error.code() == SQLITE_BUSY_SNAPSHOT)
            return {QStringLiteral("another program saved the data file %1 since this one read it, and saving over "
                                   "it would lose that").arg(file),
                    QStringLiteral("Start the program again to go on from what the file holds now.")};
        // Any other busy code shares the message of a lock.
        [[fallthrough]];
    case SQLITE_LOCKED:
        return {QStringLiteral("another program is using the data file"),
                QStringLiteral("Close that program, then try again.")};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {QStringLiteral("the data file %1 is damaged or is not a data file of this program").arg(file),
                QStringLiteral("Look into it with Tools | Check Data File, or go back to a backup.")};
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return {QStringLiteral("the program may not use the data file %1").arg(file),
                QStringLiteral("Check that the file is yours.")};
    case SQLITE_NOMEM:
        return {QStringLiteral("the computer ran out of memory"),
                QStringLiteral("Close other programs, then try again.")};
    case SQLITE_CONSTRAINT:
        return {QStringLiteral("it breaks a rule of the data file (a value too long, or one that must be unique)"),
                QStringLiteral("Change what was typed, then try again.")};
    default:
        return {QStringLiteral("the data file reported a failure"),
                QStringLiteral("Try again; the error log in the program's home holds the details.")};
    }
}

Dialogs::Message databaseFailure(const DbError& error, const QString& notDone, const QString& dataFile,
                                 const ErrorLog& log, bool openedToRead) {
    log.logError(QStringLiteral("Database"), 0, error.code(), error.text());
    const FailureInWords words = inWords(error, dataFile, openedToRead);
    // Example: "The entry was not saved" with SQLITE_FULL reads "The entry was not saved: the disk
    // that holds FOLDER is full. Make room on the disk, then try again."
    return {Dialogs::Icon::Critical, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
            QStringLiteral("%1: %2. %3").arg(notDone, words.reason, words.remedy)};
}

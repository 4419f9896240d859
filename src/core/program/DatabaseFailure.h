#pragma once

#include "Dialogs.h"
#include "core/storage/DbError.h"

class ErrorLog;

// Why the data file failed, in words, and what the user can do about it.
struct FailureInWords {
    QString reason;
    QString remedy;
};
// `openedToRead`: the file was opened only to read, as the user chose.
FailureInWords inWords(const DbError& error, const QString& dataFile, bool openedToRead = false);

// A database failure as the user is told of it: what was not done ("The
// entry was not saved"), why, and what to do. The engine's own text and code
// go to the error log, for whoever looks into it.
Dialogs::Message databaseFailure(const DbError& error, const QString& notDone, const QString& dataFile,
                                 const ErrorLog& log, bool openedToRead = false);

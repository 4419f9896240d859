#pragma once

#include "DatabaseFailure.h"
#include "Dialogs.h"
#include "ErrorLog.h"
#include "HomePaths.h"
#include "core/returns/BenchmarkChoice.h"
#include "core/storage/Database.h"

#include <QDate>

#include <functional>

// The program-wide values, passed by reference to whoever needs them.
struct AppContext {
    AppContext(HomePaths paths, Dialogs& dialogs, std::function<QDate()> today)
        : paths(std::move(paths)), dialogs(dialogs), today(std::move(today)),
          log(this->paths.errorLog(), this->today) {}

    // A failure of the data file told to the user and logged (see databaseFailure).
    void tellFailure(const DbError& error, const QString& notDone) {
        dialogs.message(databaseFailure(error, notDone, paths.dataFile(), log, database && database->isReadOnly()));
    }

    HomePaths paths;
    Dialogs& dialogs;
    std::function<QDate()> today;
    ErrorLog log;
    std::unique_ptr<Database> database;
    int currentAccountKey = -1;
    bool loginRequired = false;
    bool loginPassed = false;
    bool detailsActive = false;
    bool skipReminders = false;
    // What accounts are compared with, as the user last chose.
    BenchmarkChoice benchmark;
};

/*
 * Bundles the program's shared paths, dialogs, clock, log, database and session flags into one
 * struct that callers receive by reference.
 */
#pragma once

#include "Database.h"
#include "app/ErrorLog.h"
#include "Dialogs.h"
#include "HomePaths.h"

#include <QDate>

#include <functional>

// The program-wide values, passed by reference to whoever needs them.
struct AppContext {
    // The log is built from the members, not the moved-from arguments; this works because paths
    // and today are declared before log.
    AppContext(HomePaths paths, Dialogs& dialogs, std::function<QDate()> today)
        : paths(std::move(paths)), dialogs(dialogs), today(std::move(today)),
          log(this->paths.errorLog(), this->today) {}

    HomePaths paths;
    Dialogs& dialogs;
    std::function<QDate()> today;
    ErrorLog log;
    std::unique_ptr<Database> AppDatabase;
    int CurrentAcctKey = -1;
    bool LoginRequired = false;
    bool LoginPassed = false;
    bool DetailScreenActive = false;
    bool SkipReminders = false;
};

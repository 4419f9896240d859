#pragma once

#include "Dialogs.h"
#include "ErrorLog.h"
#include "HomePaths.h"
#include "core/storage/Database.h"

#include <QDate>

#include <functional>

// The program-wide values, passed by reference to whoever needs them.
struct AppContext {
    AppContext(HomePaths paths, Dialogs& dialogs, std::function<QDate()> today)
        : paths(std::move(paths)), dialogs(dialogs), today(std::move(today)),
          log(this->paths.errorLog(), this->today) {}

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
};

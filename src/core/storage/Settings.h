#pragma once

#include "Database.h"

#include <optional>

// The screens the program can open at start-up.
enum class StartupScreen { Account, Consolidated, Currency };

// How the settings row names a screen. Existing data files hold these texts,
// so they never change.
QString storedScreenName(StartupScreen screen);

// The single row of APPLICATION as start-up reads it.
struct SettingsRow {
    QString user; // "" when Null
    QString startupScreenName;
    int reminderDays = 0;
    bool showTipAtStartup = false;

    // A non-blank user name asks for the login.
    bool loginRequired() const { return !user.trimmed().isEmpty(); }
    // The screen to open: the one named exactly, the account screen when the
    // name is blank, none otherwise.
    std::optional<StartupScreen> startupScreen() const;
};

// nullopt when the table has no row.
std::optional<SettingsRow> readSettingsRow(Database& db);

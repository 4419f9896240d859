#pragma once

#include "platform/Database.h"

#include <optional>

// The single row of APPLICATION as start-up reads it.
struct SettingsRow {
    QString USR; // "" when Null
    QString StrtupFrm;
    int RmndrDay = 0;
    bool ShowAtStartup = false;

    // A non-blank user name asks for the login.
    bool loginRequired() const { return !USR.trimmed().isEmpty(); }
    // The screen to open: StrtupFrm when it names one of the three screens
    // exactly, the account screen when it is blank, none otherwise.
    std::optional<QString> startupScreen() const;
};

// nullopt when the table has no row.
std::optional<SettingsRow> readSettingsRow(Database& db);

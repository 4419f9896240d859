/*
 * Maps the start-up screens to the names stored in the APPLICATION row and back, and reads that
 * row. storedScreenName and startupScreen are inverses over the three screens, and readSettingsRow
 * uses only the first row the query returns.
 */
#include "Settings.h"

QString storedScreenName(StartupScreen screen) {
    switch (screen) {
    case StartupScreen::Account:
        return QStringLiteral("frmTamarindledger");
    case StartupScreen::Consolidated:
        return QStringLiteral("frmConsolidated");
    case StartupScreen::Currency:
        return QStringLiteral("frmCrrncy");
    }
    // Reached only for a value outside the enum, and gives "".
    return {};
}

std::optional<StartupScreen> SettingsRow::startupScreen() const {
    // Only a blank name falls back to the account screen. The match below is exact, so a known
    // name with other case or spaces gives nullopt.
    if (startupScreenName.trimmed().isEmpty())
        return StartupScreen::Account;
    for (StartupScreen screen : {StartupScreen::Account, StartupScreen::Consolidated, StartupScreen::Currency})
        if (startupScreenName == storedScreenName(screen))
            return screen;
    return std::nullopt;
}

std::optional<SettingsRow> readSettingsRow(Database& db) {
    QSqlQuery q = db.query(
        QStringLiteral("SELECT USR, StrtupFrm, RmndrDay, ShowAtStartup FROM APPLICATION"));
    if (!q.next())
        return std::nullopt;
    return SettingsRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                       q.value(3).toInt() == -1};
}

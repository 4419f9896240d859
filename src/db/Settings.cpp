/*
 * Reads the first row of APPLICATION into a SettingsRow and maps its StrtupFrm to one of the three
 * known screen names.
 */
#include "Settings.h"

std::optional<QString> SettingsRow::startupScreen() const {
    static const QStringList screens = {QStringLiteral("AccountScreen"),
                                        QStringLiteral("ConsolidatedScreen"),
                                        QStringLiteral("CurrencyScreen")};
    // A NULL column also arrives here as "", so it too opens the account screen.
    if (StrtupFrm.trimmed().isEmpty())
        return screens.first();
    // The match is exact and case-sensitive: " AccountScreen" or "accountscreen" gives nullopt.
    if (screens.contains(StrtupFrm))
        return StrtupFrm;
    return std::nullopt;
}

std::optional<SettingsRow> readSettingsRow(Database& db) {
    QSqlQuery q = db.query(
        QStringLiteral("SELECT USR, StrtupFrm, RmndrDay, ShowAtStartup FROM APPLICATION"));
    if (!q.next())
        return std::nullopt;
    // NULLs convert to "" and 0; ShowAtStartup is true only for -1.
    return SettingsRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                       q.value(3).toInt() == -1};
}

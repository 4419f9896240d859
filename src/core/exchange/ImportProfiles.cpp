/*
 * Keeps import profiles as rows of IMPORT_PROFILE, one for each account and name, with the
 * settings packed as compact JSON text. encoded writes the separator, header, date form, decimal
 * form and column numbers, and decoded reads them back with a default for any missing key. list
 * and find decode rows; save, rename, remove and forget change them.
 */
#include "ImportProfiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace ImportProfiles {

namespace {

QString encoded(const Profile& p) {
    const ImportSettings& s = p.settings;
    // The enums are stored as their integer values, so reordering DateForm or Decimal changes what
    // saved profiles read as.
    const QJsonObject object{{QStringLiteral("separator"), QString(p.separator)},
                             {QStringLiteral("header"), s.header},
                             {QStringLiteral("dateForm"), int(s.dateForm)},
                             {QStringLiteral("decimal"), int(s.decimal)},
                             {QStringLiteral("date"), s.dateColumn},
                             {QStringLiteral("investment"), s.investmentColumn},
                             {QStringLiteral("withdrawal"), s.withdrawalColumn},
                             {QStringLiteral("balance"), s.balanceColumn},
                             {QStringLiteral("comment"), s.commentColumn},
                             {QStringLiteral("check"), s.checkColumn}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Profile decoded(const QString& name, const QString& text) {
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    Profile p;
    p.name = name;
    const QString separator = o.value(QStringLiteral("separator")).toString(QStringLiteral(","));
    // A missing or empty separator reads as a comma; of a longer text only the first character is
    // kept.
    p.separator = separator.isEmpty() ? QLatin1Char(',') : separator.front();
    ImportSettings& s = p.settings;
    // A missing key reads as false, 0 or -1: no header, the first date form and decimal form, and
    // no column. Text that is not a JSON object gives all of these defaults.
    s.header = o.value(QStringLiteral("header")).toBool();
    s.dateForm = ImportSettings::DateForm(o.value(QStringLiteral("dateForm")).toInt());
    s.decimal = ImportSettings::Decimal(o.value(QStringLiteral("decimal")).toInt());
    s.dateColumn = o.value(QStringLiteral("date")).toInt(-1);
    s.investmentColumn = o.value(QStringLiteral("investment")).toInt(-1);
    s.withdrawalColumn = o.value(QStringLiteral("withdrawal")).toInt(-1);
    s.balanceColumn = o.value(QStringLiteral("balance")).toInt(-1);
    s.commentColumn = o.value(QStringLiteral("comment")).toInt(-1);
    s.checkColumn = o.value(QStringLiteral("check")).toInt(-1);
    return p;
}

} // namespace

std::vector<Profile> list(Database& db, int accountKey) {
    std::vector<Profile> profiles;
    // Highest USED counter first, ties by name.
    QSqlQuery q = db.query(QStringLiteral("SELECT NAME, SETTINGS FROM IMPORT_PROFILE WHERE ACCT_KY = ? "
                                          "ORDER BY USED DESC, NAME"),
                           {accountKey});
    while (q.next())
        profiles.push_back(decoded(q.value(0).toString(), q.value(1).toString()));
    return profiles;
}

std::optional<Profile> find(Database& db, int accountKey, const QString& name) {
    const QVariant text = db.scalar(QStringLiteral("SELECT SETTINGS FROM IMPORT_PROFILE WHERE ACCT_KY = ? AND NAME = ?"),
                                    {accountKey, name});
    // No row gives a null value, hence no profile.
    return text.isNull() ? std::nullopt : std::optional(decoded(name, text.toString()));
}

// The counter is one above the highest in the whole table, across accounts. A name the account
// already has overwrites that row's settings and counter, keeping one row for each account and
// name.
void save(Database& db, int accountKey, const Profile& profile) {
    // A counter, not a clock: the one used last is the highest, whatever the time says.
    db.exec(QStringLiteral("INSERT INTO IMPORT_PROFILE (ACCT_KY, NAME, SETTINGS, USED) VALUES (?, ?, ?, "
                           "(SELECT coalesce(max(USED), 0) + 1 FROM IMPORT_PROFILE)) "
                           "ON CONFLICT (ACCT_KY, NAME) DO UPDATE SET SETTINGS = excluded.SETTINGS, USED = excluded.USED"),
            {accountKey, profile.name, encoded(profile)});
}

bool rename(Database& db, int accountKey, const QString& from, const QString& to) {
    // Renaming to the same name skips the check; a clash with another of the account's profiles
    // changes nothing.
    if (from != to && find(db, accountKey, to))
        return false;
    db.exec(QStringLiteral("UPDATE IMPORT_PROFILE SET NAME = ? WHERE ACCT_KY = ? AND NAME = ?"), {to, accountKey, from});
    return true;
}

void remove(Database& db, int accountKey, const QString& name) {
    db.exec(QStringLiteral("DELETE FROM IMPORT_PROFILE WHERE ACCT_KY = ? AND NAME = ?"), {accountKey, name});
}

void forget(Database& db, int accountKey) {
    // A file without the table has nothing to delete, and the DELETE would fail on it.
    if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'IMPORT_PROFILE'")).isNull())
        return;
    db.exec(QStringLiteral("DELETE FROM IMPORT_PROFILE WHERE ACCT_KY = ?"), {accountKey});
}

} // namespace ImportProfiles

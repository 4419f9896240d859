#pragma once

#include "EntryImport.h"

#include <optional>
#include <vector>

// How a bank's files read, saved under a name per account: the separator,
// the header line, the date form, the decimal separator and the columns.
// The one used last is proposed for the next file.
namespace ImportProfiles {

struct Profile {
    QString name;
    QChar separator;
    ImportSettings settings;
};

// The account's profiles, the one used last first.
std::vector<Profile> list(Database& db, int accountKey);
std::optional<Profile> find(Database& db, int accountKey, const QString& name);
// Stores the profile under its name, replacing one of that name, as the one used last.
void save(Database& db, int accountKey, const Profile& profile);
// False when another profile of the account has that name already.
bool rename(Database& db, int accountKey, const QString& from, const QString& to);
void remove(Database& db, int accountKey, const QString& name);
// The account's profiles go, as the account does.
void forget(Database& db, int accountKey);

} // namespace ImportProfiles

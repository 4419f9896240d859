#pragma once

#include "Database.h"

// The one optional login of the program: a user name and a password kept in
// the settings row, the password only as a salted Argon2id hash of its
// lower-case form, so letter case never matters and no clear text is stored.
namespace LoginSecurity {

struct Settings {
    QString user; // "" when no login is set
    bool showUser = false;
};
Settings read(Database& db);

// Stores the user name as typed and the password's hash.
void add(Database& db, const QString& user, const QString& password);
// Both compared without regard to case.
bool verify(Database& db, const QString& user, const QString& password);
void remove(Database& db);
void setShowUser(Database& db, bool show);

} // namespace LoginSecurity

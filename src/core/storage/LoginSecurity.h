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

// The same password rule everywhere a password is set or typed: the window,
// a password file, standard input. Empty when the password may be used.
// The longest password, in characters (UTF-16 units, as a text box counts them).
inline constexpr int MaxPasswordLength = 1024;
QString passwordRefusal(const QString& password);
QString tooLongPasswordText();

// A login to store: the user name as typed and the password's hash, which
// is slow to make and touches no database (a window makes it on another thread).
struct Login {
    QString user;
    QByteArray passwordHash;
};
// Throws DbError (SQLITE_TOOBIG) for a password the rule refuses.
QByteArray hashPassword(const QString& password);
void store(Database& db, const Login& login);
void add(Database& db, const QString& user, const QString& password);
// Both compared without regard to case.
bool verify(Database& db, const QString& user, const QString& password);
// The same in two steps, the slow one touching no database: the stored
// login (empty when none), then whether a user and password match it.
Login stored(Database& db);
bool matches(const Login& stored, const QString& user, const QString& password);
void remove(Database& db);
void setShowUser(Database& db, bool show);

} // namespace LoginSecurity

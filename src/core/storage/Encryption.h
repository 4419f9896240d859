#pragma once

#include "Database.h"

#include <memory>

// Turning the encryption of a data file on and off under its login.
namespace Encryption {

// Encrypts the open plain data file under the login's password (checked
// first: SQLITE_AUTH when wrong); `recoveryKey` receives the key's text, to
// be shown once. Throws DbError; the file is then as it was.
void encrypt(Database& db, const QString& password, QString& recoveryKey,
             SealedFile::Cost cost = SealedFile::Cost::tuned());

// Writes the encrypted data file as a plain SQLite file in its place.
// Throws DbError; the file is then as it was.
void decrypt(Database& db);

// The login's user and password replaced; an encrypted file's key is
// wrapped anew, in the same save.
void changePassword(Database& db, const QString& user, const QString& password);

} // namespace Encryption

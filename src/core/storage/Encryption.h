#pragma once

#include "Database.h"

#include <memory>

// Turning the encryption of a data file on and off under its login.
namespace Encryption {

// Seals the open plain data file under the login's password (checked
// first: SQLITE_AUTH when wrong) and returns the encrypted database in its
// place; `recoveryKey` receives the key's text, to be shown once. Throws
// DbError; the plain file and `plain` are then as they were.
std::unique_ptr<Database> encrypt(Database& plain, const QString& password, QString& recoveryKey,
                                  SealedFile::Cost cost = SealedFile::Cost::tuned());

// Writes the encrypted data file as a plain SQLite file in its place and
// returns it opened. Throws DbError; the file is then as it was.
std::unique_ptr<Database> decrypt(Database& sealed);

// The login's password replaced; an encrypted file's key is wrapped anew.
void changePassword(Database& db, const QString& password);

} // namespace Encryption

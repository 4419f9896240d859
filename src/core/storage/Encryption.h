#pragma once

#include "Database.h"
#include "HomeCopies.h"
#include "LoginSecurity.h"
#include "core/program/HomePaths.h"

// Turning the encryption of a home's data file on and off under its login,
// and changing its keys. The data file and every copy the home keeps of it
// change together (see HomeCopies), and the home remembers whether it is
// encrypted (see EncryptedHome).
//
// The keys are derived by SealedFile and LoginSecurity::hashPassword, which
// touch no database: a window runs them on another thread, then calls these.
// Each throws DbError; the data file is then as it was.
namespace Encryption {

// Encrypts the open plain data file under `seal`, made for the login's
// password, with `login` stored in the same save when given: the sealed file
// holding it replaces the plain one in one step, or nothing changes. Copies
// sealed under `earlier` keys (HomeCopies::earlierKeys) follow the new one.
HomeCopies::Outcome encrypt(Database& db, const HomePaths& paths, const SealedFile& seal,
                            const std::optional<LoginSecurity::Login>& login = std::nullopt,
                            const std::vector<SealedFile>& earlier = {});
// The same, with the password checked against the login first (SQLITE_AUTH
// when wrong) and the seal made here; `recoveryKey` receives its text.
HomeCopies::Outcome encrypt(Database& db, const HomePaths& paths, const QString& password, QString& recoveryKey,
                            SealedFile::Cost cost = SealedFile::Cost::tuned());

// A home whose encrypted data file was just opened under its key: it is
// remembered as encrypted, and copies an encryption cut short left plain are
// sealed. Cheap when there is nothing to do; writes nothing then.
HomeCopies::Outcome settleOpened(Database& db, const HomePaths& paths);

// Writes the encrypted data file, and its copies, as plain SQLite files.
HomeCopies::Outcome decrypt(Database& db, const HomePaths& paths);

// The login's user and password replaced and, for an encrypted file, its
// new seal (SealedFile::rekeyed under the same password) put in place, in one save.
HomeCopies::Outcome changeLogin(Database& db, const HomePaths& paths, const LoginSecurity::Login& login,
                                const std::optional<SealedFile>& seal);
// The same for a password given in clear, its keys derived here; `recoveryKey`
// receives a new recovery key's text when one had to be made.
HomeCopies::Outcome changeLogin(Database& db, const HomePaths& paths, const QString& user, const QString& password,
                                QString& recoveryKey);

// An encrypted file under new keys (SealedFile::rekeyed with a new recovery key).
HomeCopies::Outcome changeKeys(Database& db, const HomePaths& paths, const SealedFile& seal);

} // namespace Encryption

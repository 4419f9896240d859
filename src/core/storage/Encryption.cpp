#include "Encryption.h"

#include "LoginSecurity.h"

#include <sqlite3.h>

namespace Encryption {

void encrypt(Database& db, const QString& password, QString& recoveryKey, SealedFile::Cost cost) {
    const LoginSecurity::Settings login = LoginSecurity::read(db);
    if (login.user.isEmpty() || !LoginSecurity::verify(db, login.user, password))
        throw DbError(SQLITE_AUTH, QStringLiteral("The password is wrong."));
    SealedFile seal = SealedFile::create(password, recoveryKey, cost);
    seal.setShownUser(login.showUser ? login.user : QString());
    db.sealWith(seal);
}

void decrypt(Database& db) { db.unseal(); }

void changePassword(Database& db, const QString& user, const QString& password) {
    Transaction transaction(db);
    LoginSecurity::add(db, user, password);
    if (const SealedFile* seal = db.seal()) {
        // One save holds both the new hash and the new wrapping, or neither does.
        SealedFile changed = *seal;
        changed.changePassword(password);
        db.changeSeal(changed);
    }
    transaction.commit();
}

} // namespace Encryption

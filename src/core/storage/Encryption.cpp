#include "Encryption.h"

#include "DataFile.h"
#include "Files.h"
#include "LoginSecurity.h"

#include <sodium.h>
#include <sqlite3.h>

namespace Encryption {

std::unique_ptr<Database> encrypt(Database& plain, const QString& password, QString& recoveryKey,
                                  SealedFile::Cost cost) {
    const LoginSecurity::Settings login = LoginSecurity::read(plain);
    if (login.user.isEmpty() || !LoginSecurity::verify(plain, login.user, password))
        throw DbError(SQLITE_AUTH, QStringLiteral("The password is wrong."));
    SealedFile seal = SealedFile::create(password, recoveryKey, cost);
    seal.setShownUser(login.showUser ? login.user : QString());
    return Database::sealInto(plain, plain.path(), seal);
}

std::unique_ptr<Database> decrypt(Database& sealed) {
    QByteArray image = sealed.image();
    replaceFileWhole(sealed.path(), image);
    sodium_memzero(image.data(), size_t(image.size()));
    return DataFile::open(sealed.path());
}

void changePassword(Database& db, const QString& password) {
    const LoginSecurity::Settings login = LoginSecurity::read(db);
    Transaction transaction(db);
    LoginSecurity::add(db, login.user, password);
    if (!db.seal()) {
        transaction.commit();
        return;
    }
    // One save holds both the new hash and the new wrapping, or neither does.
    const SealedFile before = *db.seal();
    SealedFile changed = before;
    changed.changePassword(password);
    db.changeSeal(changed);
    try {
        transaction.commit();
    } catch (const DbError&) {
        db.changeSeal(before);
        throw;
    }
}

} // namespace Encryption

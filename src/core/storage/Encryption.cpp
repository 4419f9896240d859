/*
 * Turns a home's data file encryption on or off, or moves it to new keys, then makes the home's
 * copies follow through copiesFollow. copiesFollow records whether the file is now sealed, then
 * converts every copy from the previous seal (and any earlier keys) to the current one. The
 * overloads taking a password check or hash it and build the seal, then hand off to the overloads
 * taking a ready seal or login. Login and seal changes run in one Transaction, so the stored hash
 * and the header keys are saved together.
 */
#include "Encryption.h"

#include "EncryptedHome.h"

#include <sqlite3.h>

namespace Encryption {

namespace {

// The data file is under `seal` now: the copies follow it.
HomeCopies::Outcome copiesFollow(Database& db, const HomePaths& paths, const std::optional<SealedFile>& before,
                                 const std::vector<SealedFile>& earlier = {}) {
    // Read after the change, so nullptr here means the file was just written plain and its copies
    // are written plain too.
    const SealedFile* now = db.seal();
    EncryptedHome::remember(paths, now != nullptr);
    return HomeCopies::convert(db.path(), before ? &*before : nullptr, now, earlier);
}

} // namespace

HomeCopies::Outcome encrypt(Database& db, const HomePaths& paths, const SealedFile& seal,
                            const std::optional<LoginSecurity::Login>& login, const std::vector<SealedFile>& earlier) {
    // The login goes into a copy in memory, sealed whole: the plain file never holds it alone.
    const std::unique_ptr<Database> next = db.copyInMemory();
    if (login)
        LoginSecurity::store(*next, *login);
    // Read from the copy rather than from db, so a login just stored in it decides which user name
    // the header shows.
    const LoginSecurity::Settings settings = LoginSecurity::read(*next);
    SealedFile shown = seal;
    // An empty name when the login hides its user, so the sealed header shows no user.
    shown.setShownUser(settings.showUser ? settings.user : QString());
    QByteArray image = next->image();
    db.sealWith(shown, image);
    // The plain image is wiped once it is sealed, so the unsealed bytes do not stay in memory.
    wipe(image);
    // There was no seal before, so only the `earlier` keys can open copies sealed by a former
    // encryption.
    return copiesFollow(db, paths, std::nullopt, earlier);
}

HomeCopies::Outcome encrypt(Database& db, const HomePaths& paths, const QString& password, QString& recoveryKey,
                            SealedFile::Cost cost) {
    const LoginSecurity::Settings login = LoginSecurity::read(db);
    // A file with no login is refused as a wrong password, before any slow key derivation runs.
    if (login.user.isEmpty() || !LoginSecurity::verify(db, login.user, password))
        throw DbError(SQLITE_AUTH, QStringLiteral("The password is wrong."));
    // earlierKeys gathers the keys of copies left sealed by a former encryption that this password
    // opens, so those copies follow the new seal too.
    return encrypt(db, paths, SealedFile::create(password, recoveryKey, cost), std::nullopt,
                   HomeCopies::earlierKeys(db.path(), password));
}

HomeCopies::Outcome settleOpened(Database& db, const HomePaths& paths) {
    // A plain file has nothing to settle: an empty Outcome, with nothing written.
    if (!db.seal())
        return {};
    EncryptedHome::remember(paths, true);
    return HomeCopies::sealPlainCopies(db.path(), *db.seal());
}

HomeCopies::Outcome decrypt(Database& db, const HomePaths& paths) {
    // The seal is copied before unseal, so the copies can still be opened under it afterwards.
    const std::optional<SealedFile> before = db.seal() ? std::optional(*db.seal()) : std::nullopt;
    db.unseal();
    return copiesFollow(db, paths, before);
}

HomeCopies::Outcome changeLogin(Database& db, const HomePaths& paths, const LoginSecurity::Login& login,
                                const std::optional<SealedFile>& seal) {
    const std::optional<SealedFile> before = db.seal() ? std::optional(*db.seal()) : std::nullopt;
    Transaction transaction(db);
    LoginSecurity::store(db, login);
    // One save holds both the new hash and the new keys, or neither does.
    if (before && seal)
        db.changeSeal(*seal);
    transaction.commit();
    // A plain file, or a change with no new seal, leaves the copies as they are.
    return before && seal ? copiesFollow(db, paths, before) : HomeCopies::Outcome{};
}

HomeCopies::Outcome changeLogin(Database& db, const HomePaths& paths, const QString& user, const QString& password,
                                QString& recoveryKey) {
    // Cleared first, so for a plain file it comes back empty: only rekeyed fills it.
    recoveryKey.clear();
    const LoginSecurity::Login login{user, LoginSecurity::hashPassword(password)};
    std::optional<SealedFile> seal;
    if (db.seal())
        seal = db.seal()->rekeyed(password, recoveryKey);
    return changeLogin(db, paths, login, seal);
}

HomeCopies::Outcome changeKeys(Database& db, const HomePaths& paths, const SealedFile& seal) {
    if (!db.seal())
        throw DbError(SQLITE_MISUSE, QStringLiteral("The data file is not encrypted."));
    // Taken before changeSeal, so copies sealed under the old keys can still be opened and
    // rewritten under the new ones.
    const std::optional<SealedFile> before = *db.seal();
    db.changeSeal(seal);
    return copiesFollow(db, paths, before);
}

} // namespace Encryption

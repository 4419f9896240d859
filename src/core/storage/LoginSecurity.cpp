/*
 * Keeps the single login in the APPLICATION row: the user in USR, a crypto_pwhash_str hash of the
 * lower-cased password in PWD, and the show-user flag in ShowUSR as -1 for true. The hash string
 * carries its own salt and limits, and the UTF-8 password bytes are wiped after each hash or
 * match. stored and matches split verify so the slow match can run away from the database.
 * setShowUser changes the flag and, for a sealed file, the user name in its header in one
 * transaction.
 */
#include "LoginSecurity.h"

#include <QSqlQuery>

#include <sodium.h>
#include <sqlite3.h>

namespace LoginSecurity {

namespace {

void startSodium() {
    // sodium_init returns 1 when already started, so only a negative result is a failure; it runs
    // before every hash or match.
    if (sodium_init() < 0)
        throw DbError(SQLITE_ERROR, QStringLiteral("The password library could not start."));
}

} // namespace

Settings read(Database& db) {
    QSqlQuery q = db.query(QStringLiteral("SELECT USR, ShowUSR FROM APPLICATION"));
    // No settings row reads as no login.
    if (!q.next())
        return {};
    // Only -1 counts as showing the user, the value setShowUser writes for true.
    return {q.value(0).toString(), q.value(1).toInt() == -1};
}

QString passwordRefusal(const QString& password) {
    if (password.isEmpty())
        return QStringLiteral("The password cannot be empty.");
    // size() counts UTF-16 units, so characters outside the basic plane use two each and the limit
    // is reached sooner.
    if (password.size() > MaxPasswordLength)
        return tooLongPasswordText();
    return {};
}

QString tooLongPasswordText() {
    return QStringLiteral("The password is longer than %L1 characters, the most a password may have; nothing was "
                          "written.")
        .arg(MaxPasswordLength);
}

QByteArray hashPassword(const QString& password) {
    if (const QString refusal = passwordRefusal(password); !refusal.isEmpty())
        throw DbError(SQLITE_TOOBIG, refusal);
    startSodium();
    // Lower-cased before hashing, so "Secret" and "SECRET" give matching hashes; matches
    // lower-cases the same way.
    QByteArray secret = password.toLower().toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int result = crypto_pwhash_str(hash, secret.constData(), quint64(secret.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    wipe(secret);
    if (result != 0)
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory while protecting the password."));
    // crypto_pwhash_str writes a null-terminated string, so the QByteArray stops at its end.
    return QByteArray(hash);
}

void store(Database& db, const Login& login) {
    db.exec(QStringLiteral("UPDATE APPLICATION SET USR = ?, PWD = ?"),
            {login.user, QString::fromLatin1(login.passwordHash)});
}

void add(Database& db, const QString& user, const QString& password) { store(db, {user, hashPassword(password)}); }

Login stored(Database& db) {
    QSqlQuery q = db.query(QStringLiteral("SELECT USR, PWD FROM APPLICATION"));
    // A row with either field null counts as no login.
    if (!q.next() || q.value(0).isNull() || q.value(1).isNull())
        return {};
    return {q.value(0).toString(), q.value(1).toString().toLatin1()};
}

bool matches(const Login& stored, const QString& user, const QString& password) {
    // An empty stored user never matches, and the user names compare without case, so a mismatch
    // skips the slow hash check.
    if (stored.user.isEmpty() || stored.user.toLower() != user.toLower())
        return false;
    startSodium();
    QByteArray secret = password.toLower().toUtf8();
    const bool same =
        crypto_pwhash_str_verify(stored.passwordHash.constData(), secret.constData(), quint64(secret.size())) == 0;
    wipe(secret);
    return same;
}

bool verify(Database& db, const QString& user, const QString& password) { return matches(stored(db), user, password); }

void remove(Database& db) { db.exec(QStringLiteral("UPDATE APPLICATION SET USR = NULL, PWD = NULL")); }

void setShowUser(Database& db, bool show) {
    const Settings now = read(db);
    const QString shown = show ? now.user : QString();
    const SealedFile* seal = db.seal();
    // Unchanged, nothing is saved: a login at each start writes nothing.
    if (now.showUser == show && (!seal || seal->shownUser() == shown))
        return;
    // Flag and header change in one save; without a seal only the flag is written.
    Transaction transaction(db);
    db.exec(QStringLiteral("UPDATE APPLICATION SET ShowUSR = ?"), {show ? -1 : 0});
    if (seal) {
        // An encrypted file shows the name before it is opened, from its header.
        SealedFile changed = *seal;
        changed.setShownUser(shown);
        db.changeSeal(changed);
    }
    transaction.commit();
}

} // namespace LoginSecurity

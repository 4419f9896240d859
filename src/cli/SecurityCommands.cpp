/*
 * Carries out three commands on encryption: encrypting a home's data file, writing a plain copy of
 * an encrypted one, and giving it a new recovery key. Encrypt and new-recovery-key check whether
 * the file is sealed before taking the home's lock, then ask for the password through
 * passwordFrom. A scope guard wipes the password on every way out once it has been given. The
 * recovery key is printed only after encryption or rekeying has returned, so a DbError leaves only
 * the refusal printed. printRecoveryKey and tellCopies format what the user is told afterwards.
 */
#include "SecurityCommands.h"

#include "CommandParts.h"
#include "Console.h"
#include "core/program/SingleInstance.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Maintenance.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

namespace {

// `told` ends where the key follows: "…, shown only this once:".
void printRecoveryKey(const QString& told, const QString& recoveryKey) {
    // The key stands on its own indented line between blank lines, so it can be copied apart from
    // the text around it.
    out() << told << "\n\n    " << recoveryKey
          << "\n\nWrite it down or print it, and keep it apart from the computer: it opens the file if the "
             "password is lost."
          << Qt::endl;
}

// The notice about copies outside the home is printed every time. The outcome's own text follows
// only when it is not empty.
void tellCopies(const HomeCopies::Outcome& copies) {
    out() << "The snapshots and kept copies in the home are encrypted too. Copies outside the home (backups, a sync "
             "tool's history) stay as they were: readable by anyone who gets them."
          << Qt::endl;
    if (const QString told = copies.text(); !told.isEmpty())
        out() << told << Qt::endl;
}

} // namespace

int encryptDataFile(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Encrypts a home's data file under its login's password, which it asks for. A file without a login "
        "gets one first, for the user named with --user. Prints the recovery key once: write it down."));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The login's user name, when there is none."),
                                  QStringLiteral("NAME"));
    parser.addOption(user);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "encrypt");
    if (!paths)
        return failure;
    // A sealed file is refused before the lock is taken, so this command opens the data file only
    // as plain.
    if (DataFile::isSealed(paths->dataFile()))
        return refuse(QStringLiteral("the data file %1 is encrypted already").arg(paths->dataFile()));
    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, *paths))
        return refuse(*refusal);
    try {
        // Plain, so opened as such, even where an encrypted file was: encrypting it is the way back.
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        // A stored login with an empty user name counts as no login.
        const bool hasLogin = !LoginSecurity::read(*db).user.isEmpty();
        // --user is required only when there is no login. When a login exists the option is never
        // read.
        if (!hasLogin && parser.value(user).trimmed().isEmpty())
            return complain(QStringLiteral("the data file has no login: give its user name with --user NAME"));
        // passwordFrom is told whether a new login is being made.
        std::optional<QString> password = passwordFrom(parser, !hasLogin);
        // An empty password is refused in the same way as no password.
        if (!password || password->isEmpty())
            return refuse(QStringLiteral("no password was given"));
        // The guard is made after the checks, so every exit from here on, by return or throw,
        // wipes the password. The exits above it have no password, or an empty one, to wipe.
        const auto wiped = qScopeGuard([&password] { wipe(*password); });
        QString recoveryKey;
        HomeCopies::Outcome copies;
        // With a login, this overload takes the password and fills recoveryKey itself. Without
        // one, the login's hash and the SealedFile are made here, SealedFile::create fills
        // recoveryKey, and earlierKeys is given the data file's path and the password.
        if (hasLogin) {
            copies = Encryption::encrypt(*db, *paths, *password, recoveryKey);
        } else {
            // The new login and the encryption land together, in one save, or not at all.
            const LoginSecurity::Login login{parser.value(user).trimmed(), LoginSecurity::hashPassword(*password)};
            const SealedFile seal = SealedFile::create(*password, recoveryKey);
            copies = Encryption::encrypt(*db, *paths, seal, login, HomeCopies::earlierKeys(db->path(), *password));
        }
        printRecoveryKey(QStringLiteral("The data file is encrypted. Its recovery key, shown only this once:"), recoveryKey);
        tellCopies(copies);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("The data file has not been encrypted and is as it was: %1").arg(e.text()));
    }
    return Done;
}

// No lock is taken and the encrypted file is opened only to read. The plain copy goes only to a
// target that refusalToWrite accepts.
int decryptDataFile(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Writes a plain SQLite copy of a home's encrypted data file, which stays encrypted. Anyone who gets the "
        "copy reads every account and amount."));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The plain copy to write."),
                                    QStringLiteral("FILE"));
    parser.addOption(output);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "decrypt");
    if (!paths)
        return failure;
    if (!parser.isSet(output))
        return complain(QStringLiteral("decrypt needs --output FILE"));
    const QString target = QFileInfo(parser.value(output)).absoluteFilePath();
    if (const QString refusal = paths->refusalToWrite(target); !refusal.isEmpty())
        return refuse(QStringLiteral("cannot write %1: %2").arg(target, refusal));
    try {
        // Only read: a home in a read-only folder is copied too.
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
        // The warning is printed only after the database has opened, so a DbError from opening
        // leaves the failure message alone.
        refuse(QStringLiteral("Warning: %1 will not be encrypted: anyone who gets it reads every account and amount.")
                   .arg(target));
        Maintenance::writePlainCopy(*db, target);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("No plain copy was written: %1").arg(failureText(e)));
    }
    out() << "A plain copy of the data file has been written to " << target << Qt::endl;
    return Done;
}

int newRecoveryKey(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Makes a new recovery key for a home's encrypted data file, with a new file key, and prints it once; the "
        "old recovery key no longer opens the file or anything saved from now on."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "new-recovery-key");
    if (!paths)
        return failure;
    if (!DataFile::isSealed(paths->dataFile()))
        return refuse(QStringLiteral("the data file %1 is not encrypted, so it has no recovery key").arg(paths->dataFile()));
    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, *paths))
        return refuse(*refusal);
    try {
        // false is the value encrypt passes when a login already exists.
        std::optional<QString> password = passwordFrom(parser, false);
        // Only a missing password is refused here. An empty one goes on to unlockWithPassword.
        if (!password)
            return refuse(QStringLiteral("no password was given"));
        const auto wiped = qScopeGuard([&password] { wipe(*password); });
        // The file's bytes are read once and serve both to unlock the seal and to open the
        // database, so both work from the same contents.
        const QByteArray bytes = DataFile::readFile(paths->dataFile());
        const SealedFile seal = SealedFile::unlockWithPassword(bytes, *password);
        std::unique_ptr<Database> db = DataFile::openSealed(paths->dataFile(), bytes, seal);
        QString recoveryKey;
        // rekeyed with Recovery::New fills recoveryKey. changeKeys then applies the new seal, and
        // only after it returns is the key printed, so a DbError there prints no key.
        const SealedFile next = seal.rekeyed(*password, recoveryKey, SealedFile::Recovery::New);
        const HomeCopies::Outcome copies = Encryption::changeKeys(*db, *paths, next);
        printRecoveryKey(QStringLiteral("The data file has a new recovery key, shown only this once:"), recoveryKey);
        if (const QString told = copies.text(); !told.isEmpty())
            out() << told << Qt::endl;
    } catch (const DbError& e) {
        return refuse(QStringLiteral("No new recovery key was made; the data file is as it was: %1").arg(e.text()));
    }
    return Done;
}

#include "SecurityCommands.h"

#include "CommandParts.h"
#include "Console.h"
#include "core/program/SingleInstance.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Maintenance.h"

#include <QFileInfo>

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
    if (DataFile::isSealed(paths->dataFile()))
        return refuse(QStringLiteral("the data file %1 is encrypted already").arg(paths->dataFile()));
    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = instance.acquire())
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = openHomeData(parser, *paths);
        const bool hasLogin = !LoginSecurity::read(*db).user.isEmpty();
        if (!hasLogin && parser.value(user).trimmed().isEmpty())
            return complain(QStringLiteral("the data file has no login: give its user name with --user NAME"));
        const std::optional<QString> password = passwordFrom(parser, !hasLogin);
        if (!password || password->isEmpty())
            return refuse(QStringLiteral("no password was given (on a terminal, the two typed must be the same)"));
        QString recoveryKey;
        if (!hasLogin)
            LoginSecurity::add(*db, parser.value(user).trimmed(), *password);
        try {
            Encryption::encrypt(*db, *password, recoveryKey);
        } catch (const DbError&) {
            // The login and the encryption land together or not at all.
            if (!hasLogin)
                LoginSecurity::remove(*db);
            throw;
        }
        out() << "The data file is encrypted. Its recovery key, shown only this once:\n\n    " << recoveryKey
              << "\n\nWrite it down or print it, and keep it apart from the computer: it opens the file if the "
                 "password is lost."
              << Qt::endl;
    } catch (const DbError& e) {
        return refuse(QStringLiteral("The data file has not been encrypted and is as it was: %1 (error %2)")
                          .arg(e.text())
                          .arg(e.code()));
    }
    return Done;
}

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
        std::unique_ptr<Database> db = openHomeData(parser, *paths);
        refuse(QStringLiteral("Warning: %1 will not be encrypted: anyone who gets it reads every account and amount.")
                   .arg(target));
        Maintenance::writePlainCopy(*db, target);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("No plain copy was written: %1 (error %2)").arg(e.text()).arg(e.code()));
    }
    out() << "A plain copy of the data file has been written to " << target << Qt::endl;
    return Done;
}

#include "CommandParts.h"

#include "Console.h"
#include "core/accounts/AccountRegistry.h"
#include "core/exchange/EntryExport.h"
#include "core/program/DatabaseFailure.h"
#include "core/storage/Database.h"
#include "core/storage/DataFile.h"
#include "core/storage/NameKey.h"

#include <QFile>

#include <sqlite3.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

const QCommandLineOption HomeOption(QStringLiteral("home"), QStringLiteral("The program's home."), QStringLiteral("DIR"));
const QCommandLineOption AccountOption(QStringLiteral("account"), QStringLiteral("The account's name."),
                                       QStringLiteral("NAME"));
const QCommandLineOption JsonOption(QStringLiteral("json"), QStringLiteral("Print JSON for scripts."));

const QCommandLineOption PasswordStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read an encrypted data file's password from the first line of standard input."));
const QCommandLineOption PasswordFileOption(
    QStringLiteral("password-file"), QStringLiteral("Read an encrypted data file's password from the file's first line."),
    QStringLiteral("FILE"));

void addHomeOptions(QCommandLineParser& parser) { parser.addOptions({HomeOption, PasswordStdinOption, PasswordFileOption}); }

void describe(QCommandLineParser& parser, const QString& description) {
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    addHomeOptions(parser);
}

namespace {

QString firstLine(const QByteArray& bytes) {
    QString line = QString::fromUtf8(bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')));
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

std::optional<QString> typedWithoutEcho(const char* prompt) {
    QTextStream(stderr) << prompt << Qt::flush;
    termios before{};
    const bool terminal = tcgetattr(STDIN_FILENO, &before) == 0;
    if (terminal) {
        termios hidden = before;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    std::fputs("\n", stderr);
    if (!read)
        return std::nullopt;
    return firstLine(QByteArray::fromStdString(line));
}

enum class Opening { Checked, Unchecked, ToRead };

std::unique_ptr<Database> unlocked(const QCommandLineParser& parser, const HomePaths& paths, Opening opening) {
    const QString path = paths.dataFile();
    if (!DataFile::isSealed(path))
        return opening == Opening::Checked     ? DataFile::open(path)
               : opening == Opening::Unchecked ? Database::open(path)
                                               : DataFile::openToRead(path);
    const std::optional<QString> password = passwordFrom(parser, false);
    if (!password)
        throw DbError(SQLITE_AUTH, QStringLiteral("The data file is encrypted: give its password with --password-stdin "
                                                  "or --password-file FILE, or type it on a terminal."));
    return opening == Opening::Checked     ? DataFile::openSealed(path, *password, DataFile::Secret::Password)
           : opening == Opening::Unchecked ? DataFile::unlock(path, *password, DataFile::Secret::Password)
                                           : DataFile::openToRead(path, *password);
}

} // namespace

std::optional<QString> passwordFrom(const QCommandLineParser& parser, bool confirm) {
    if (parser.isSet(PasswordFileOption)) {
        QFile file(parser.value(PasswordFileOption));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("The password file %1 could not be read: %2")
                                               .arg(file.fileName(), file.errorString()));
        return firstLine(file.read(4096));
    }
    if (parser.isSet(PasswordStdinOption)) {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return firstLine(QByteArray::fromStdString(line));
    }
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    const std::optional<QString> password = typedWithoutEcho("Password: ");
    if (!password || !confirm)
        return password;
    const std::optional<QString> again = typedWithoutEcho("The same password again: ");
    return again == password ? password : std::nullopt;
}

std::unique_ptr<Database> openHomeData(const QCommandLineParser& parser, const HomePaths& paths) {
    return unlocked(parser, paths, Opening::Checked);
}

std::unique_ptr<Database> openHomeDataUnchecked(const QCommandLineParser& parser, const HomePaths& paths) {
    return unlocked(parser, paths, Opening::Unchecked);
}

std::unique_ptr<Database> openHomeDataToRead(const QCommandLineParser& parser, const HomePaths& paths) {
    return unlocked(parser, paths, Opening::ToRead);
}

std::optional<int> accountKey(Database& db, const QString& name) {
    const QVariant key = db.scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM_KEY = ? AND ACCT_NM <> ?"),
                                   {accountNameKey(name), AccountRegistry::Placeholder});
    return key.isNull() ? std::nullopt : std::optional(key.toInt());
}

int noAccount(const QString& name) { return refuse(QStringLiteral("there is no account named \"%1\"").arg(name)); }

int databaseFailure(const HomePaths& paths, const DbError& e) {
    const FailureInWords words = inWords(e, paths.dataFile());
    return refuse(QStringLiteral("%1. %2 (%3, error %4)").arg(words.reason, words.remedy, e.text()).arg(e.code()));
}

QJsonValue jsonAmount(const std::optional<Money>& amount) {
    return amount ? QJsonValue(EntryExport::plainAmount(amount)) : QJsonValue(QJsonValue::Null);
}

/*
 * Gives the command-line commands their shared options and the way they open a home's data file. A
 * password comes from a file, from standard input or from a terminal with the echo off, and every
 * source goes through one bounded line reader. unlocked then picks a DataFile opening from two
 * things: whether the file is sealed, and which opening the caller asked for. The checked opening
 * of an encrypted file also holds a writer lock. Failures arrive as DbError; password and size
 * refusals are told in words alone, and other engine failures carry their code.
 */
#include "CommandParts.h"

#include "Console.h"
#include "core/accounts/AccountRegistry.h"
#include "core/exchange/EntryExport.h"
#include "core/program/DatabaseFailure.h"
#include "core/storage/Database.h"
#include "core/storage/DataFile.h"
#include "core/storage/EncryptedHome.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/program/SingleInstance.h"
#include "core/storage/NameKey.h"
#include "core/storage/Snapshots.h"
#include "core/storage/WriterLock.h"

#include <QFile>
#include <QScopeGuard>

#include <sqlite3.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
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

// The first line of what `next` yields, read with the password rule's bound
// so that an endless input (/dev/zero) ends in a refusal, not in lost memory.
// Throws DbError when the line is longer than a password may be.
QString passwordLine(const std::function<int()>& next) {
    // A character of the rule is at most three bytes of UTF-8 (four for two).
    constexpr int MaxBytes = 3 * LoginSecurity::MaxPasswordLength;
    // The bound is checked before each append, so up to MaxBytes plus one bytes are kept and the
    // next byte throws. Reading stops at a newline or when next returns a negative value. An empty
    // input yields an empty string, not nullopt.
    QByteArray bytes;
    for (int c = next(); c >= 0 && c != '\n'; c = next()) {
        if (bytes.size() > MaxBytes)
            throw DbError(SQLITE_TOOBIG, LoginSecurity::tooLongPasswordText());
        bytes.append(char(c));
    }
    // A line ended by CR LF, as a file written on Windows has it, loses its CR so the CR is not
    // taken as part of the password.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString line = QString::fromUtf8(bytes);
    // The raw bytes are wiped as soon as they are decoded, so only the QString copy remains.
    wipe(bytes);
    // The line is counted again, in characters. The byte bound lets through three bytes for each
    // allowed character, so a line of one-byte characters longer than the rule is caught only
    // here.
    if (line.size() > LoginSecurity::MaxPasswordLength) {
        wipe(line);
        throw DbError(SQLITE_TOOBIG, LoginSecurity::tooLongPasswordText());
    }
    return line;
}

int nextOfStandardInput() {
    char c = 0;
    // Going through quint8 keeps a byte of 0xFF from becoming -1, which passwordLine would read as
    // the end of input.
    return std::cin.get(c) ? int(quint8(c)) : -1;
}

std::optional<QString> typedWithoutEcho(const char* prompt) {
    // The prompt goes to standard error, so standard output carries only the command's result.
    QTextStream(stderr) << prompt << Qt::flush;
    termios before{};
    // When standard input is no terminal, tcgetattr fails and the echo is left alone; the line is
    // still read.
    const bool terminal = tcgetattr(STDIN_FILENO, &before) == 0;
    if (terminal) {
        termios hidden = before;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops any input typed before the echo was turned off.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    // The guard restores the echo on every way out, a throw included. It also prints the newline
    // that the hidden Enter key did not echo.
    const auto echoAgain = qScopeGuard([&] {
        if (terminal)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        std::fputs("\n", stderr);
    });
    // Input already at its end, as after Ctrl-D, gives nullopt rather than an empty password.
    if (std::cin.peek() == EOF)
        return std::nullopt;
    return passwordLine(nextOfStandardInput);
}

// Which DataFile opening unlocked uses: openHomeData asks for Checked, openHomeDataUnchecked for
// Unchecked and openHomeDataToRead for ToRead.
enum class Opening { Checked, Unchecked, ToRead };

std::unique_ptr<Database> unlocked(const QCommandLineParser& parser, const HomePaths& paths, Opening opening) {
    const QString path = paths.dataFile();
    // Nothing reads a plain file in place of an encrypted one unasked: it may be an attacker's.
    if (!DataFile::isSealed(path) && EncryptedHome::expected(paths))
        throw DbError(SQLITE_AUTH, EncryptedHome::plainFileFoundText(paths) +
                                       QStringLiteral(" Start the program to choose what to do with it, or encrypt "
                                                      "it with `tamarindledger-cli encrypt --home %1`.")
                                           .arg(paths.home()));
    // A plain file, where no encrypted home is expected, opens without a password being asked. A
    // read-only command on a plain file therefore never reads standard input.
    if (!DataFile::isSealed(path))
        return opening == Opening::Checked     ? DataFile::open(path)
               : opening == Opening::Unchecked ? Database::open(path)
                                               : DataFile::openToRead(path);
    // The password is asked for only once the file is known to be sealed, and it is asked for
    // once: confirm is false because the file already has its password.
    std::optional<QString> password = passwordFrom(parser, false);
    // The message depends on the source. With --password-stdin, the input was empty; otherwise no
    // option was given and standard input is no terminal.
    if (!password)
        throw DbError(SQLITE_AUTH, parser.isSet(PasswordStdinOption)
                                       ? QStringLiteral("The data file is encrypted, and standard input held no "
                                                        "password: give it as the first line.")
                                       : QStringLiteral("The data file is encrypted: give its password with "
                                                        "--password-stdin or --password-file FILE, or type it on a "
                                                        "terminal."));
    // The guard wipes the password however unlocked ends, after the opening has used it.
    const auto wiped = qScopeGuard([&password] { wipe(*password); });
    if (opening != Opening::Checked)
        return opening == Opening::Unchecked ? DataFile::unlock(path, *password, DataFile::Secret::Password)
                                             : DataFile::openToRead(path, *password);
    // Taken before the file is read: no other program saves between this read and this command's save.
    auto lock = std::make_unique<WriterLock>(path);
    std::unique_ptr<Database> db = DataFile::openSealed(path, *password, DataFile::Secret::Password);
    // The lock is handed to the database it guards, so it goes wherever the returned database
    // goes.
    db->holdWriterLock(std::move(lock));
    // Any note settleOpened gives is printed on standard error, leaving standard output to the
    // command's result.
    if (const QString told = Encryption::settleOpened(*db, paths).text(); !told.isEmpty())
        QTextStream(stderr) << told << Qt::endl;
    return db;
}

} // namespace

std::optional<QString> passwordFrom(const QCommandLineParser& parser, bool confirm) {
    // A password file goes before --password-stdin when both are given. A file that opens but is
    // empty yields an empty password, not nullopt.
    if (parser.isSet(PasswordFileOption)) {
        QFile file(parser.value(PasswordFileOption));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("The password file %1 could not be read: %2")
                                               .arg(file.fileName(), file.errorString()));
        return passwordLine([&file] {
            char c = 0;
            return file.getChar(&c) ? int(quint8(c)) : -1;
        });
    }
    if (parser.isSet(PasswordStdinOption)) {
        // Empty standard input gives nullopt, which unlocked turns into a refusal that names
        // standard input.
        if (std::cin.peek() == EOF)
            return std::nullopt;
        return passwordLine(nextOfStandardInput);
    }
    // Without either option the password can only be typed. With standard input redirected there
    // is nobody to ask, so nullopt is returned.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::optional<QString> password = typedWithoutEcho("Password: ");
    if (!password || !confirm)
        return password;
    std::optional<QString> again = typedWithoutEcho("The same password again: ");
    // Comparing the two optionals makes an end of input at the second prompt count as a
    // difference.
    const bool same = again == password;
    if (again)
        wipe(*again);
    if (same)
        return password;
    // Both copies are wiped before the refusal is thrown, so a mismatch leaves no password behind
    // here.
    wipe(*password);
    throw DbError(SQLITE_AUTH, QStringLiteral("The two passwords typed differ; nothing was changed."));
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

std::optional<QString> holdHome(SingleInstance& instance, const HomePaths& paths) {
    std::optional<QString> refusal = instance.acquire();
    if (!refusal)
        Snapshots::removeUnfinished(paths.dataFile());
    return refusal;
}

std::optional<int> accountKey(Database& db, const QString& name) {
    // Names are matched through accountNameKey rather than as typed, and the placeholder row is
    // never found as an account.
    const QVariant key = db.scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM_KEY = ? AND ACCT_NM <> ?"),
                                   {accountNameKey(name), AccountRegistry::Placeholder});
    return key.isNull() ? std::nullopt : std::optional(key.toInt());
}

int noAccount(const QString& name) { return refuse(QStringLiteral("there is no account named \"%1\"").arg(name)); }

namespace {

bool toldInWords(const DbError& e) {
    // Only the low byte, SQLite's primary result code, is compared, so extended codes built on
    // SQLITE_AUTH or SQLITE_TOOBIG count as well.
    const int code = e.code() & 0xff;
    return code == SQLITE_AUTH || code == SQLITE_TOOBIG;
}

} // namespace

QString failureText(const DbError& e) {
    // Password and size refusals are told as their text alone. Any other failure gets its full
    // engine code, extended bits included, in parentheses.
    return toldInWords(e) ? e.text() : QStringLiteral("%1 (error %2)").arg(e.text()).arg(e.code());
}

int databaseFailure(const HomePaths& paths, const DbError& e) {
    if (toldInWords(e))
        return refuse(e.text());
    FailureInWords words = inWords(e, paths.dataFile());
    // A corrupt file, or one that is no database, gets a remedy naming the check command on this
    // home instead of the one inWords gave.
    if (const int code = e.code() & 0xff; code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        words.remedy = QStringLiteral("Look into it with `tamarindledger-cli check --home %1`, or go back to a backup.")
                           .arg(paths.home());
    // The message reads: reason, remedy, then the engine's text and full code in parentheses; the
    // command ends Refused.
    return refuse(QStringLiteral("%1. %2 (%3, error %4)").arg(words.reason, words.remedy, e.text()).arg(e.code()));
}

QJsonValue jsonAmount(const std::optional<Money>& amount) {
    // A missing amount becomes JSON null, so a script can tell it apart from zero.
    return amount ? QJsonValue(EntryExport::plainAmount(amount)) : QJsonValue(QJsonValue::Null);
}

#pragma once

#include "core/money/Money.h"
#include "core/program/HomePaths.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonValue>

#include <memory>
#include <optional>

class Database;
class SingleInstance;
class DbError;

// What the companion's commands on a home share: their options, their help
// page's start, the account named, and failures told in the window's words.
extern const QCommandLineOption HomeOption;
extern const QCommandLineOption AccountOption;
extern const QCommandLineOption JsonOption;
extern const QCommandLineOption PasswordStdinOption;
extern const QCommandLineOption PasswordFileOption;

// --home, and the two ways a script gives an encrypted data file's password.
void addHomeOptions(QCommandLineParser& parser);
// The help page's description, --help and the home's options.
void describe(QCommandLineParser& parser, const QString& description);
// The password from --password-file, --password-stdin or, on a terminal,
// typed without echo (twice when `confirm`); nullopt when there is no way
// to get it or the two typed differ.
std::optional<QString> passwordFrom(const QCommandLineParser& parser, bool confirm);
// The home's data file, opened and checked: an encrypted one with its
// password (see passwordFrom). Throws DbError.
std::unique_ptr<Database> openHomeData(const QCommandLineParser& parser, const HomePaths& paths);
// The same, unchecked, for the file check.
std::unique_ptr<Database> openHomeDataUnchecked(const QCommandLineParser& parser, const HomePaths& paths);
// The same for a command that only reads: nothing written, no scan of the whole file.
std::unique_ptr<Database> openHomeDataToRead(const QCommandLineParser& parser, const HomePaths& paths);
// The home taken for a command that writes (see SingleInstance::acquire),
// and what a program killed midway left there removed.
std::optional<QString> holdHome(SingleInstance& instance, const HomePaths& paths);
// The key of the named account; nullopt when there is none.
std::optional<int> accountKey(Database& db, const QString& name);
// Tells there is no such account; returns Refused.
int noAccount(const QString& name);
// A failure's text for a message, with the engine's code for whoever scripts
// it; a wrong or refused password, or a plain file where an encrypted one
// was, is told in words alone.
QString failureText(const DbError& e);
// The words the window uses, and the engine's own text for whoever scripts it.
int databaseFailure(const HomePaths& paths, const DbError& e);
// An amount as a script reads it, with a point and four decimals; null for "--".
QJsonValue jsonAmount(const std::optional<Money>& amount);

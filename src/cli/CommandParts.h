#pragma once

#include "core/money/Money.h"
#include "core/program/HomePaths.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonValue>

#include <optional>

class Database;
class DbError;

// What the companion's commands on a home share: their options, their help
// page's start, the account named, and failures told in the window's words.
extern const QCommandLineOption HomeOption;
extern const QCommandLineOption AccountOption;
extern const QCommandLineOption JsonOption;

// The help page's description, --help and --home.
void describe(QCommandLineParser& parser, const QString& description);
// The key of the named account; nullopt when there is none.
std::optional<int> accountKey(Database& db, const QString& name);
// Tells there is no such account; returns Refused.
int noAccount(const QString& name);
// The words the window uses, and the engine's own text for whoever scripts it.
int databaseFailure(const HomePaths& paths, const DbError& e);
// An amount as a script reads it, with a point and four decimals; null for "--".
QJsonValue jsonAmount(const std::optional<Money>& amount);

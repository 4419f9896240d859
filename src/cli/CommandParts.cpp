#include "CommandParts.h"

#include "Console.h"
#include "core/accounts/AccountRegistry.h"
#include "core/exchange/EntryExport.h"
#include "core/program/DatabaseFailure.h"
#include "core/storage/Database.h"
#include "core/storage/NameKey.h"

const QCommandLineOption HomeOption(QStringLiteral("home"), QStringLiteral("The program's home."), QStringLiteral("DIR"));
const QCommandLineOption AccountOption(QStringLiteral("account"), QStringLiteral("The account's name."),
                                       QStringLiteral("NAME"));
const QCommandLineOption JsonOption(QStringLiteral("json"), QStringLiteral("Print JSON for scripts."));

void describe(QCommandLineParser& parser, const QString& description) {
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addOption(HomeOption);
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

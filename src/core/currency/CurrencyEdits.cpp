/*
 * Writes the user's currency changes to the CRRNCY and ACCOUNT tables: an account's currency, a
 * currency's conversion rate with the date it changed, and an account's net-balance mark. It also
 * looks up a currency code by its description. Each change is one statement through Database, and
 * a check comes first wherever a typed value can be refused.
 */
#include "CurrencyEdits.h"

#include "core/money/Dates.h"
#include "core/money/Money.h"

namespace CurrencyEdits {

bool setAccountCurrency(Database& db, int accountKey, const QString& code) {
    // Only an existing code is written. The account key is not checked, so true tells only that
    // the code exists.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM CRRNCY WHERE CRRNCY_CD = ?"), {code}).toInt() == 0)
        return false;
    db.exec(QStringLiteral("UPDATE ACCOUNT SET CRRNCY_CD = ? WHERE ACCT_KY = ?"), {code, accountKey});
    return true;
}

QString unknownCurrency(const QString& typed) {
    return QStringLiteral("%1 is not a currency of the list. Pick one from the list.").arg(typed);
}

std::optional<QString> currencyCodeByName(Database& db, const QString& name) {
    // Several currencies may share a description. ORDER BY makes the lowest code win, and a null
    // result when nothing matches becomes nullopt.
    const QVariant code = db.scalar(
        QStringLiteral("SELECT CRRNCY_CD FROM CRRNCY WHERE trim(CRRNCY_DSC) = trim(?) ORDER BY CRRNCY_CD"), {name});
    return code.isNull() ? std::nullopt : std::optional(code.toString());
}

QString setConversionRate(Database& db, const QString& code, const QString& typedRate, const QDate& today) {
    // The dollar is the base of every factor, so its rate is refused before the typed text is even
    // read.
    if (code == QLatin1String("USD"))
        return DollarIsFixed;
    TypedNumber rate = readNumber(typedRate, ConversionRateRule);
    // readNumber can report no problem and still give no value for blank input. That case becomes
    // NotANumber so that numberRefusal can explain it.
    if (!rate.value && rate.problem == TypedNumber::Problem::None)
        rate.problem = TypedNumber::Problem::NotANumber; // an empty cell is no rate
    if (rate.problem != TypedNumber::Problem::None)
        return numberRefusal(QStringLiteral("The conversion rate"), rate, ConversionRateRule);
    db.exec(QStringLiteral("UPDATE CRRNCY SET CRRNCY_FCTR = ?, UPDT_DT = ? WHERE CRRNCY_CD = ?"),
            {Money::toSql(rate.value), sqlDate(today), code});
    return {};
}

void setNetBalanceFlag(Database& db, int accountKey, bool marked) {
    // Marked is stored as -1 and unmarked as 0, the same values that mark a task done or open.
    db.exec(QStringLiteral("UPDATE ACCOUNT SET NETBLNCE_FLG = ? WHERE ACCT_KY = ?"), {marked ? -1 : 0, accountKey});
}

} // namespace CurrencyEdits

#pragma once

#include "platform/Database.h"

#include <QDate>

#include <optional>

// The changes the currency and consolidated screens make.
namespace CurrencyEdits {

// False, with the account left as it was, for a code that is no currency.
bool setAccountCurrency(Database& db, int accountKey, const QString& code);
QString unknownCurrency(const QString& typed);
// The code of the first currency of exactly that name.
std::optional<QString> currencyCodeByName(Database& db, const QString& name);

enum class RateChange { Stored, DollarIsFixed, NotPositive };
// Stores a typed conversion rate with today's date, or refuses it.
RateChange setConversionRate(Database& db, const QString& code, const QString& typedRate, const QDate& today);
QString refusal(RateChange change);

void setNetBalanceFlag(Database& db, int accountKey, bool marked);

} // namespace CurrencyEdits

#pragma once

#include "core/money/TypedNumbers.h"
#include "core/storage/Database.h"

#include <QDate>

#include <optional>

// The changes the currency and consolidated screens make.
namespace CurrencyEdits {

// False, with the account left as it was, for a code that is no currency.
bool setAccountCurrency(Database& db, int accountKey, const QString& code);
QString unknownCurrency(const QString& typed);
// The code of the first currency of that name; blanks at either end do not count.
std::optional<QString> currencyCodeByName(Database& db, const QString& name);

// Units per U.S. dollar, with up to four decimals: wide enough for every
// currency, narrow enough that no conversion of an amount can overflow.
inline const NumberRule ConversionRateRule{4, Money::fromUnits(1), Money::fromUnits(1'000'000'000 * Money::Scale)};
inline const QString DollarIsFixed = QStringLiteral("USD to USD conversion is always 1. It cannot be changed.");
// Stores a typed conversion rate with today's date, or refuses it.
// Returns why it was refused, or "" once stored.
QString setConversionRate(Database& db, const QString& code, const QString& typedRate, const QDate& today);

void setNetBalanceFlag(Database& db, int accountKey, bool marked);

} // namespace CurrencyEdits

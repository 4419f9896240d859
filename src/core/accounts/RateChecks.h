#pragma once

#include "core/rates/AccountRates.h"

// The rate view's work: checking a balance, searching comments, the total.
namespace RateChecks {

// Stores the mark of the balance and recomputes the period rates, in one
// transaction. Throws DbError (nothing is then changed).
void setCheckMark(Database& db, const ErrorLog& log, const QDate& date, bool checked, int accountKey,
                  const SolverWaiting& waiting = {});

// A comment that begins with the text, or has a word beginning with it after
// a blank, without regard to case. The text matches literally.
bool commentMatches(const QString& comment, const QString& searchText);

// nullopt when the sum is beyond what an amount can hold.
std::optional<Money> totalInvestment(Database& db, int accountKey);

} // namespace RateChecks

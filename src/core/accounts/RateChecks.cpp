/*
 * Holds the rate view's operations: storing a balance's check mark with the rate recalculation in
 * one transaction, matching comments by word start, and summing an account's investments.
 */
#include "RateChecks.h"

#include "core/money/Dates.h"

#include <stdexcept>

namespace RateChecks {

void setCheckMark(Database& db, const ErrorLog& log, const QDate& date, bool checked, int accountKey,
                  const SolverWaiting& waiting) {
    Transaction transaction(db);
    // -1 marks the balance as checked and 0 as unchecked, the values the rows model reads back.
    db.exec(QStringLiteral("UPDATE RATE SET FLG = ? WHERE DT = ? AND ACCT_KY = ?"),
            {checked ? -1.0 : 0.0, sqlDate(date), accountKey});
    AccountRates(db, log, waiting).recalcAfterCheck(accountKey, date);
    transaction.commit();
}

bool commentMatches(const QString& comment, const QString& searchText) {
    const QString text = comment.toUpper();
    const QString wanted = searchText.toUpper();
    // Searching "ren" matches "Rent paid" and "House rent", but not "Parent".
    return text.startsWith(wanted) || text.contains(QLatin1Char(' ') + wanted);
}

std::optional<Money> totalInvestment(Database& db, int accountKey) {
    Money total;
    bool overflowed = false;
    db.forEachRow(QStringLiteral("SELECT PRNCPL FROM RATE WHERE ACCT_KY = ? AND PRNCPL IS NOT NULL"), {accountKey},
                  [&](const SqlRow& row) {
                      try {
                          // Any overflow makes the whole result nullopt, even if later rows would
                          // fit.
                          total = total + Money::fromUnits(row.integer(0));
                      } catch (const std::overflow_error&) {
                          overflowed = true;
                      }
                  });
    return overflowed ? std::nullopt : std::optional(total);
}

} // namespace RateChecks

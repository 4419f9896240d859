/*
 * Helpers for the rate tab. They store a rate row's check mark and recalculate the checked rates,
 * match search text against a comment, and sum an account's principal.
 */
#include "RateChecks.h"

#include "platform/Dates.h"

namespace RateChecks {

void setCheckMark(Database& db, const ErrorLog& log, const QDate& date, bool checked, int accountKey,
                  const std::function<void()>& waiting) {
    // The flag update and the recalculation both run before the single commit.
    Transaction transaction(db);
    db.exec(QStringLiteral("UPDATE RATE SET FLG = ? WHERE DT = ? AND ACCT_KY = ?"),
            {checked ? -1.0 : 0.0, sqlDate(date), accountKey});
    AccountRates(db, log, waiting).recalcCheckedRates(accountKey);
    transaction.commit();
}

bool commentMatches(const QString& comment, const QString& searchText) {
    const QString text = comment.toUpper();
    const QString wanted = searchText.toUpper();
    // Matching ignores case and accepts the start of the comment or the start of any later word:
    // "bond" finds "Bond fund" and "new bond" but not "eurobond".
    return text.startsWith(wanted) || text.contains(QLatin1Char(' ') + wanted);
}

Money totalInvestment(Database& db, int accountKey) {
    // coalesce makes an account with no rate rows sum to 0 rather than null.
    return Money::fromUnits(
        db.scalar(QStringLiteral("SELECT coalesce(sum(PRNCPL), 0) FROM RATE WHERE ACCT_KY = ?"), {accountKey}).toLongLong());
}

} // namespace RateChecks

#include "RateChecks.h"

#include "platform/Dates.h"

namespace RateChecks {

void SetCheckMark(Database& db, const ErrorLog& log, const QDate& date, std::optional<Money> balance,
                  std::optional<Money> investment, clsRate::CheckMode mode, int accountKey,
                  const std::function<void()>& waiting) {
    Transaction transaction(db);
    clsRate(db, log, waiting).RecalcForCheck(date, balance, investment, mode, accountKey);
    db.exec(QStringLiteral("UPDATE RATE SET FLG = ? WHERE DT = ? AND ACCT_KY = ?"),
            {mode == clsRate::JustChecked ? -1.0 : 0.0, SqlDate(date), accountKey});
    transaction.commit();
}

bool CommentMatches(const QString& comment, const QString& searchText) {
    const QString text = comment.toUpper();
    const QString wanted = searchText.toUpper();
    return text.startsWith(wanted) || text.contains(QLatin1Char(' ') + wanted);
}

Money TotalInvestment(Database& db, int accountKey) {
    return Money::fromUnits(
        db.scalar(QStringLiteral("SELECT coalesce(sum(PRNCPL), 0) FROM RATE WHERE ACCT_KY = ?"), {accountKey}).toLongLong());
}

} // namespace RateChecks

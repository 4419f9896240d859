/*
 * Answers currency questions from the database: each account's currency, the currency list, and
 * latest balances converted into a target currency. A conversion divides by the account currency's
 * factor and multiplies by the target's in 128-bit fine units, then rounds to cents, so a net
 * balance sums exact figures and rounds once. A figure that overflows becomes nullopt and reads
 * "--". The latest-balance queries share the LatestBalances clauses.
 */
#include "Currencies.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <QSqlQuery>

#include <limits>
#include <map>

#include <sqlite3.h>

namespace {

__extension__ using Wide = __int128;

// The sums below count in units of 1e-10: exact far below a cent.
constexpr Wide FineScale = 1'000'000;

// nullopt when a figure is beyond what the arithmetic can hold: shown as "--".
using Fine = std::optional<Wide>;

// Worked: balance 100.00 (1,000,000 units), factor 1.25 (12,500) and target 1.00 (10,000) give
// 1,000,000 × 1,000,000 × 10,000 / 12,500 = 8 × 10^11 fine units, which is 8,000 cents. Every
// caller passes a factor above zero; the division truncates toward zero.
Fine fineConversion(Money balance, Money factor, Money target) {
    // B/F×T with all three in ten-thousandths: the scales of F and T cancel.
    Wide product = 0;
    if (__builtin_mul_overflow(Wide(balance.units()) * FineScale, Wide(target.units()), &product))
        return std::nullopt;
    return product / factor.units();
}

std::optional<qint64> centsOfFine(Fine fine) {
    // Fine units are 1e-10; a cent is 1e8 of them. Halves go away from zero.
    constexpr Wide Cent = 100'000'000;
    if (!fine)
        return std::nullopt;
    const bool negative = *fine < 0;
    // 150,000,000 fine units (1.5 cents) give 2 cents, and minus 1.5 cents gives -2.
    const Wide cents = ((negative ? -*fine : *fine) + Cent / 2) / Cent;
    // Cents beyond qint64 give nullopt, shown as "--".
    if (cents > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return negative ? -qint64(cents) : qint64(cents);
}

QString centsOrNone(std::optional<qint64> cents, bool leadingZero) {
    return cents ? centsText(*cents, leadingZero) : QStringLiteral("--");
}

// Each fragment is appended after the WHERE clause; a value outside the switch adds nothing.
const char* balanceOrderBy(Currencies::BalanceOrder order) {
    switch (order) {
    case Currencies::BalanceOrder::AccountName:
        return " ORDER BY A.ACCT_NM_KEY";
    case Currencies::BalanceOrder::LastBalanceDate:
        return " ORDER BY R.DT";
    case Currencies::BalanceOrder::Currency:
        return " ORDER BY A.CRRNCY_CD";
    case Currencies::BalanceOrder::LastBalance:
        return " ORDER BY R.BLNCE";
    case Currencies::BalanceOrder::Converted:
        // In U.S. dollars, so the order is the same in every target currency.
        return " ORDER BY CAST(R.BLNCE AS REAL) / C.CRRNCY_FCTR";
    }
    return "";
}

const char* currencyOrderBy(Currencies::CurrencyOrder order) {
    switch (order) {
    case Currencies::CurrencyOrder::Code:
        return " ORDER BY CRRNCY_CD";
    case Currencies::CurrencyOrder::Description:
        return " ORDER BY CRRNCY_DSC";
    case Currencies::CurrencyOrder::Rate:
        return " ORDER BY CRRNCY_FCTR";
    case Currencies::CurrencyOrder::UpdateDate:
        return " ORDER BY UPDT_DT";
    // None adds no ORDER BY, leaving the rows in the database's own order.
    case Currencies::CurrencyOrder::None:
        break;
    }
    return "";
}

// Joining on the date from Q_LatestAcctBlnce keeps only each account's row at its latest date.
const QString LatestBalances = QStringLiteral(
    " FROM ACCOUNT AS A JOIN RATE AS R ON A.ACCT_KY = R.ACCT_KY"
    " JOIN Q_LatestAcctBlnce AS Q ON R.ACCT_KY = Q.ACCT_KY AND R.DT = Q.MaxOfDT"
    " JOIN CRRNCY AS C ON C.CRRNCY_CD = A.CRRNCY_CD"
    " WHERE A.ACCT_NM <> '|'"); // the unsaved new account is no account yet

} // namespace

std::optional<qint64> Currencies::convertedCents(Money balance, Money factor, Money target) {
    return centsOfFine(fineConversion(balance, factor, target));
}

QString Currencies::accountCurrency(int accountKey) {
    QSqlQuery q = m_db.query(QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_KY = ?"), {accountKey});
    // A missing account is an error, not an empty code.
    if (!q.next())
        throw DbError(SQLITE_NOTFOUND, QStringLiteral("There is no account with the key %1.").arg(accountKey));
    return q.value(0).toString();
}

QStringList Currencies::currencyCodes() {
    QStringList codes;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT CRRNCY_CD FROM CRRNCY"));
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

Money Currencies::targetFactor(const QString& target) {
    const QVariant factor =
        m_db.scalar(QStringLiteral("SELECT CRRNCY_FCTR FROM CRRNCY WHERE CRRNCY_CD = ?"), {target});
    // A null factor is reported as an unknown currency.
    if (factor.isNull())
        throw DbError(SQLITE_NOTFOUND, QStringLiteral("There is no currency %1.").arg(target));
    return Money::fromUnits(factor.toLongLong());
}

std::vector<Currencies::BalanceRow> Currencies::netBalanceList(const QString& target, ListKind kind,
                                                             BalanceOrder order, bool descending) {
    // Looked up first, so an unknown target throws before the list query runs.
    const Money t = targetFactor(target);
    QString sql = QStringLiteral("SELECT R.ACCT_KY, A.NETBLNCE_FLG, A.ACCT_NM, R.DT, A.CRRNCY_CD, R.BLNCE, "
                                 "C.CRRNCY_FCTR") +
                  LatestBalances;
    // Marked lists only accounts whose NETBLNCE_FLG is -1.
    if (kind == ListKind::Marked)
        sql += QStringLiteral(" AND A.NETBLNCE_FLG = -1");
    sql += QLatin1String(balanceOrderBy(order));
    if (descending)
        sql += QStringLiteral(" DESC");
    std::vector<BalanceRow> rows;
    QSqlQuery q = m_db.query(sql);
    while (q.next()) {
        const Money balance = Money::fromUnits(q.value(5).toLongLong());
        const Money factor = Money::fromUnits(q.value(6).toLongLong());
        // A factor of zero or below gives no converted figure, and the row's converted text is
        // empty instead of "--".
        const std::optional<qint64> converted =
            factor.units() > 0 ? convertedCents(balance, factor, t) : std::nullopt;
        rows.push_back({q.value(0).toInt(), q.value(1).toInt() == -1, q.value(2).toString(),
                        *dateFromSql(q.value(3)), q.value(4).toString(),
                        centsOrNone(centsOfFine(Wide(balance.units()) * FineScale), true),
                        factor.units() > 0 ? centsOrNone(converted, true) : QString(), converted});
    }
    return rows;
}

Currencies::NetBalance Currencies::netBalance(const QString& target) {
    const Money t = targetFactor(target);
    QSqlQuery q = m_db.query(QStringLiteral("SELECT R.BLNCE, C.CRRNCY_FCTR") + LatestBalances +
                             QStringLiteral(" AND A.NETBLNCE_FLG = -1"));
    // any records that a marked account with a usable factor exists; a skipped account does not
    // count.
    bool any = false;
    Fine sum = 0;
    while (q.next()) {
        const Money factor = Money::fromUnits(q.value(1).toLongLong());
        if (factor.units() <= 0)
            continue;
        const Fine converted = fineConversion(Money::fromUnits(q.value(0).toLongLong()), factor, t);
        // Once the sum is nullopt it stays so, and the total reads "--".
        if (!sum || !converted || __builtin_add_overflow(*sum, *converted, &*sum))
            sum = std::nullopt;
        any = true;
    }
    // The exact sum rounds to cents only here, once.
    return {any, centsOfFine(sum)};
}

std::vector<Currencies::DatedCents> Currencies::netBalanceHistory(const QString& target) {
    const Money t = targetFactor(target);
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT R.ACCT_KY, R.DT, R.BLNCE, C.CRRNCY_FCTR"
        " FROM ACCOUNT AS A JOIN RATE AS R ON A.ACCT_KY = R.ACCT_KY"
        " JOIN CRRNCY AS C ON C.CRRNCY_CD = A.CRRNCY_CD"
        " WHERE A.ACCT_NM <> '|' AND A.NETBLNCE_FLG = -1 AND R.BLNCE IS NOT NULL AND C.CRRNCY_FCTR > 0"
        " ORDER BY R.DT"));
    // Each account's latest converted balance so far; nullopt beyond an amount.
    std::map<int, std::optional<qint64>> latest;
    std::vector<DatedCents> history;
    // A day is left out of the history when any account's latest figure is nullopt or the sum
    // overflows qint64.
    auto addDay = [&history, &latest](qint64 day) {
        qint64 sum = 0;
        for (const auto& [account, cents] : latest)
            if (!cents || __builtin_add_overflow(sum, *cents, &sum))
                return;
        history.push_back({day, sum});
    };
    std::optional<qint64> day;
    while (q.next()) {
        const qint64 entryDay = dateFromSql(q.value(1))->toJulianDay();
        // A day's sum is written when the next day starts, after all its entries are in, and the
        // last day after the loop. Example: A at 100 on day 1, B at 50 on day 2 and A at 120 on
        // day 3 give 100, 150 and 170.
        if (day && entryDay != *day)
            addDay(*day);
        day = entryDay;
        // Each entry replaces the account's previous figure, so an overflowing conversion keeps
        // that account's days out until a later entry converts.
        latest[q.value(0).toInt()] = convertedCents(Money::fromUnits(q.value(2).toLongLong()),
                                                    Money::fromUnits(q.value(3).toLongLong()), t);
    }
    if (day)
        addDay(*day);
    return history;
}

QString Currencies::netBalanceTotal(const QString& target) { return netBalanceText(netBalance(target)); }

QString Currencies::netBalanceText(const NetBalance& net) {
    // With no marked account the text is one space; otherwise the cents text and a space.
    return net.anyMarked ? centsOrNone(net.cents, false) + QLatin1Char(' ') : QStringLiteral(" ");
}

std::vector<Currencies::AccountCurrencyRow> Currencies::accountCurrencyList() {
    std::vector<AccountCurrencyRow> rows;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT A.ACCT_KY, A.ACCT_NM, C.CRRNCY_CD, C.CRRNCY_DSC "
                                            "FROM ACCOUNT AS A JOIN CRRNCY AS C ON A.CRRNCY_CD = C.CRRNCY_CD "
                                            "WHERE A.ACCT_NM <> '|' ORDER BY A.ACCT_KY"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

std::vector<Currencies::CurrencyRow> Currencies::currencyList(CurrencyKind kind, CurrencyOrder order,
                                                             bool descending) {
    QString sql = QStringLiteral("SELECT CRRNCY_CD, CRRNCY_DSC, CRRNCY_FCTR, UPDT_DT FROM CRRNCY");
    if (kind == CurrencyKind::InUse)
        sql += QStringLiteral(" WHERE CRRNCY_CD IN (SELECT DISTINCT CRRNCY_CD FROM ACCOUNT)");
    sql += QLatin1String(currencyOrderBy(order));
    // DESC is added only after an ORDER BY fragment.
    if (descending && order != CurrencyOrder::None)
        sql += QStringLiteral(" DESC");
    std::vector<CurrencyRow> rows;
    QSqlQuery q = m_db.query(sql);
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), Money::fromUnits(q.value(2).toLongLong()),
                        dateFromSql(q.value(3))});
    return rows;
}

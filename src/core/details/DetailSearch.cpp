/*
 * Builds and runs the consolidated search over every account's detail items. SQL does the join,
 * the optional reminder-date range and the sort. The text filter is applied afterwards in C++ on
 * the one chosen column. The range comes from rangeOn, which turns the typed count and period into
 * a pair of dates around today, clamped to the dates the file can keep.
 */
#include "DetailSearch.h"

#include "core/money/Dates.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole number, so a fractional count can still build a date part.
int whole(double value) { return int(std::nearbyint(value)); }

const char* orderBy(DetailSearch::Order order) {
    switch (order) {
    case DetailSearch::Order::AccountName:
        return " ORDER BY A.ACCT_NM_KEY";
    case DetailSearch::Order::Currency:
        return " ORDER BY A.CRRNCY_CD";
    case DetailSearch::Order::RemindDate:
        return " ORDER BY AD.RMND_DT";
    case DetailSearch::Order::TaskComplete:
        return " ORDER BY AD.TSK_CMPLTE";
    case DetailSearch::Order::AccountDetail:
        return " ORDER BY AD.ACCT_DTL_NM";
    case DetailSearch::Order::Description:
        return " ORDER BY AD.ACCT_DTL_DSC";
    }
    // Reached only for a value outside the enum. No ORDER BY is added then.
    return "";
}

} // namespace

std::optional<double> DetailSearch::rangeCount(const QLocale& locale) const {
    const QString text = count.trimmed();
    // An empty count means 0, not an error.
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // Text the locale cannot read, or an infinite value, gives nullopt.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

DetailSearch::Range DetailSearch::rangeOn(const QDate& today) const {
    // Far enough to reach past any date the file can keep, near enough for whole numbers.
    const double n = std::clamp(rangeCount().value_or(0.0), -1e6, 1e6);
    const int y = today.year(), m = today.month(), d = today.day();
    // Last counts backwards, so the same count moves the other date before today instead of after
    // it.
    const double sign = direction == Direction::Next ? 1 : -1;
    QDate other;
    switch (period) {
    case Period::Week:
        // Weeks are added as days. With a count of 2, Last, and today the 15th, the day becomes 15
        // − 14 = 1.
        other = buildDate(y, m, whole(d + sign * 7 * n));
        break;
    case Period::Month:
        other = buildDate(y, whole(m + sign * n), d);
        break;
    case Period::Year:
        other = buildDate(whole(y + sign * n), m, d);
        break;
    }
    // Clamping keeps a very large count within EarliestDate and LatestDate.
    other = std::clamp(other, EarliestDate, LatestDate);
    // from is always the earlier of the two dates, as BETWEEN needs.
    return direction == Direction::Next ? Range{today, other} : Range{other, today};
}

std::vector<DetailSearch::Row> DetailSearch::run(Database& db, const QDate& today) const {
    QString sql = QStringLiteral("SELECT AD.ACCT_KY, AD.ACCT_DTL_KY, A.ACCT_NM, A.CRRNCY_CD, AD.RMND_DT, "
                                 "AD.TSK_CMPLTE, AD.ACCT_DTL_NM, AD.ACCT_DTL_DSC "
                                 "FROM ACCOUNT AS A JOIN ACCOUNT_DETAIL AS AD ON A.ACCT_KY = AD.ACCT_KY");
    QVariantList params;
    // BETWEEN also drops every item whose reminder date is Null.
    if (range) {
        const Range r = rangeOn(today);
        sql += QStringLiteral(" WHERE AD.RMND_DT BETWEEN ? AND ?");
        params << sqlDate(r.from) << sqlDate(r.to);
    }
    sql += QLatin1String(orderBy(order));
    // DESC applies to the single sort column.
    if (descending)
        sql += QStringLiteral(" DESC");
    // Blanks around the search text are ignored. An empty text matches every row, whatever the
    // column.
    const QString wanted = text.trimmed();
    std::vector<Row> rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next()) {
        Row row{q.value(0).toInt(),
                q.value(1).toInt(),
                q.value(2).toString(),
                q.value(3).toString(),
                dateFromSql(q.value(4)),
                q.value(5).isNull() ? std::nullopt : std::optional(q.value(5).toInt()),
                q.value(6).toString(),
                q.value(7).toString()};
        QString field;
        switch (column) {
        case Column::ShowAll:
            break;
        case Column::AccountName:
            field = row.accountName;
            break;
        case Column::Currency:
            field = row.currency;
            break;
        case Column::RemindDate:
            // A reminder is searched as its short date text. An item without one matches only an
            // empty search.
            field = row.reminder ? shortDateText(*row.reminder) : QString();
            break;
        case Column::AccountDetail:
            field = row.detailName;
            break;
        case Column::Description:
            field = row.description;
            break;
        }
        // contains is a literal, case-insensitive substring test, so "usd" finds "USD".
        if (column == Column::ShowAll || field.contains(wanted, Qt::CaseInsensitive))
            rows.push_back(std::move(row));
    }
    return rows;
}

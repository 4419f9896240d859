#include "AccountEntries.h"

#include "core/money/Dates.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// The stored ISO date as a day number, without the cost of a general parser.
qint64 dayOf(const QString& text) {
    const QStringView iso(text);
    return QDate(iso.left(4).toInt(), iso.mid(5, 2).toInt(), iso.mid(8, 2).toInt()).toJulianDay();
}

QVariant textValue(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

AccountEntries::AccountEntries(Database& db, int accountKey) : m_db(db), m_accountKey(accountKey) {
    m_db.forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG FROM RATE "
                                   "WHERE ACCT_KY = ? ORDER BY DT"),
                    {accountKey}, [this](const SqlRow& row) {
                        RateEntry e;
                        e.day = dayOf(row.text(0));
                        if (!row.isNull(1))
                            e.investment = Money::fromUnits(row.integer(1));
                        if (!row.isNull(2))
                            e.balance = Money::fromUnits(row.integer(2));
                        if (!row.isNull(3))
                            e.stored.checkMark = row.real(3);
                        if (!row.isNull(4))
                            e.stored.startRate = row.text(4);
                        if (!row.isNull(5))
                            e.stored.periodRate = row.text(5);
                        e.marks = e.stored;
                        m_rows.push_back(std::move(e));
                    });
}

int AccountEntries::find(qint64 day) const {
    const std::size_t i = lowerBound(day);
    return i < m_rows.size() && m_rows[i].day == day ? int(i) : -1;
}

std::size_t AccountEntries::lowerBound(qint64 day) const {
    return std::lower_bound(m_rows.begin(), m_rows.end(), day,
                            [](const RateEntry& e, qint64 d) { return e.day < d; }) -
           m_rows.begin();
}

int AccountEntries::save() {
    const auto changed = std::count_if(m_rows.begin(), m_rows.end(),
                                       [](const RateEntry& e) { return e.marks != e.stored; });
    if (changed == 0)
        return 0;
    Transaction transaction(m_db);
    {
        QSqlQuery update = m_db.prepare(QStringLiteral(
            "UPDATE RATE SET RT = ?, RT_FLG = ?, FLG = ? WHERE ACCT_KY = ? AND DT = ?"));
        for (const RateEntry& e : m_rows) {
            if (e.marks == e.stored)
                continue;
            const RateMarks& m = e.marks;
            m_db.run(update, {textValue(m.startRate), textValue(m.periodRate),
                              m.checkMark ? QVariant(*m.checkMark) : QVariant(QMetaType::fromType<double>()),
                              m_accountKey, sqlDate(QDate::fromJulianDay(e.day))});
        }
    }
    transaction.commit();
    for (RateEntry& e : m_rows)
        e.stored = e.marks;
    return int(changed);
}

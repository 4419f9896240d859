/*
 * Loads one account's RATE rows into memory, ordered by date, each with the flag and rate marks as
 * stored plus a working copy in marks. Callers edit marks, and find locates a row by day through a
 * binary search that relies on that date order. save writes only the rows whose marks differ from
 * stored, inside a savepoint, and then makes stored equal to marks.
 */
#include "AccountEntries.h"

#include "platform/Dates.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

std::optional<QString> optionalText(const QVariant& v) {
    // Keeps NULL apart from an empty text, so writing back leaves NULL columns NULL.
    return v.isNull() ? std::nullopt : std::optional(v.toString());
}

QVariant textValue(const std::optional<QString>& v) {
    // A null variant of type QString binds as SQL NULL.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

AccountEntries::AccountEntries(Database& db, int accountKey) : m_db(db), m_accountKey(accountKey) {
    QSqlQuery q = m_db.query(QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG FROM RATE "
                                            "WHERE ACCT_KY = ? ORDER BY DT"),
                             {accountKey});
    while (q.next()) {
        RateEntry e;
        e.day = QDate::fromString(q.value(0).toString(), Qt::ISODate).toJulianDay();
        e.prncpl = Money::fromSql(q.value(1));
        e.blnce = Money::fromSql(q.value(2));
        if (!q.value(3).isNull())
            e.stored.flg = q.value(3).toDouble();
        e.stored.rt = optionalText(q.value(4));
        e.stored.rtFlg = optionalText(q.value(5));
        // marks start equal to stored, so a row counts as changed only once it is edited.
        e.marks = e.stored;
        m_rows.push_back(std::move(e));
    }
}

// Example: with days 10, 20, 30, find(20) gives 1, while find(25) lands on 30 and gives -1, as
// does any day past the last.
int AccountEntries::find(qint64 day) const {
    const std::size_t i = lowerBound(day);
    return i < m_rows.size() && m_rows[i].day == day ? int(i) : -1;
}

std::size_t AccountEntries::lowerBound(qint64 day) const {
    // Depends on m_rows being sorted by day; ORDER BY on ISO date text sorts in date order.
    return std::lower_bound(m_rows.begin(), m_rows.end(), day,
                            [](const RateEntry& e, qint64 d) { return e.day < d; }) -
           m_rows.begin();
}

int AccountEntries::save() {
    const auto changed = std::count_if(m_rows.begin(), m_rows.end(),
                                       [](const RateEntry& e) { return e.marks != e.stored; });
    // Nothing changed: no savepoint is opened and nothing is written.
    if (changed == 0)
        return 0;
    // A savepoint is a transaction of its own when the caller holds none.
    m_db.exec(QStringLiteral("SAVEPOINT rates"));
    try {
        // Prepared once and reused for each changed row.
        QSqlQuery update = m_db.prepare(QStringLiteral(
            "UPDATE RATE SET RT = ?, RT_FLG = ?, FLG = ? WHERE ACCT_KY = ? AND DT = ?"));
        for (const RateEntry& e : m_rows) {
            if (e.marks == e.stored)
                continue;
            const RateMarks& m = e.marks;
            m_db.run(update, {textValue(m.rt), textValue(m.rtFlg),
                              m.flg ? QVariant(*m.flg) : QVariant(QMetaType::fromType<double>()),
                              m_accountKey, SqlDate(QDate::fromJulianDay(e.day))});
        }
        m_db.exec(QStringLiteral("RELEASE rates"));
    } catch (const DbError&) {
        // ROLLBACK TO undoes the updates but leaves the savepoint open, so RELEASE is still
        // needed. stored is untouched, so the same rows still count as changed for a retry.
        m_db.exec(QStringLiteral("ROLLBACK TO rates"));
        m_db.exec(QStringLiteral("RELEASE rates"));
        throw;
    }
    // Reached only after RELEASE succeeded.
    for (RateEntry& e : m_rows)
        e.stored = e.marks;
    // The count of rows written, taken before the writes.
    return int(changed);
}

/*
 * Holds one account's RATE rows in memory as RateEntry values in date order, with edits to their
 * rate marks kept in m_changed until save writes them. Rows are read from a query ordered by DT,
 * so lowerBound and find can binary-search m_rows. change keeps only marks that differ from those
 * stored, so save writes exactly the rows that changed in one transaction, then folds them into
 * stored. rereadFrom drops every unsaved change and the rows from a day on before reading those
 * again.
 */
#include "AccountEntries.h"

#include "core/money/Dates.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// A null QVariant typed as text, so an absent rate is written as SQL NULL.
QVariant textValue(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

AccountEntries::AccountEntries(Database& db, int accountKey) : m_db(db), m_accountKey(accountKey) {
    readFrom(std::nullopt);
}

void AccountEntries::rereadFrom(qint64 day) {
    // Every unsaved change goes, even on rows before the day, which stay. Rows from
    // lowerBound(day) on are removed first, so the rows read again do not appear twice.
    m_changed.clear();
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(lowerBound(day)), m_rows.end());
    readFrom(day);
}

void AccountEntries::readFrom(std::optional<qint64> day) {
    const QString rows = day ? QStringLiteral("FROM RATE WHERE ACCT_KY = ? AND DT >= ?")
                             : QStringLiteral("FROM RATE WHERE ACCT_KY = ?");
    const QVariantList params =
        day ? QVariantList{m_accountKey, sqlDate(QDate::fromJulianDay(*day))} : QVariantList{m_accountKey};
    // Room for all at once: growing by doubling would hold up to three times the rows at the
    // peak. Read again after an append, a little more, so the next few do not move them all.
    const std::size_t needed =
        m_rows.size() + std::size_t(m_db.scalar(QStringLiteral("SELECT count(*) ") + rows, params).toLongLong());
    if (m_rows.capacity() < needed)
        m_rows.reserve(m_rows.empty() ? needed : needed + needed / 16);
    // No text of a date is made for each row: its bytes are read as they are.
    m_db.forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG ") + rows + QStringLiteral(" ORDER BY DT"),
                    params, [this](const SqlRow& row) {
                        RateEntry e;
                        e.day = dateFromStoredBytes(row.utf8(0)).toJulianDay();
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
                        m_rows.push_back(std::move(e));
                    });
}

int AccountEntries::find(qint64 day) const {
    const std::size_t i = lowerBound(day);
    // For entries on days 10, 20 and 30, find(20) gives 1; find(25) lands on index 2, whose day is
    // 30, so it gives -1.
    return i < m_rows.size() && m_rows[i].day == day ? int(i) : -1;
}

std::size_t AccountEntries::lowerBound(qint64 day) const {
    return std::lower_bound(m_rows.begin(), m_rows.end(), day,
                            [](const RateEntry& e, qint64 d) { return e.day < d; }) -
           m_rows.begin();
}

const RateMarks& AccountEntries::marks(std::size_t row) const {
    const auto changed = m_changed.find(row);
    return changed != m_changed.end() ? changed->second : m_rows[row].stored;
}

void AccountEntries::change(std::size_t row, const std::function<void(RateMarks&)>& edit) {
    // The edit works on a copy of the current marks. A result equal to the stored marks removes
    // the entry, so a row set back to its file value is not written.
    RateMarks computed = marks(row);
    edit(computed);
    if (computed == m_rows[row].stored)
        m_changed.erase(row);
    else
        m_changed.insert_or_assign(row, std::move(computed));
}

void AccountEntries::setStartRate(std::size_t row, const std::optional<QString>& startRate) {
    change(row, [&](RateMarks& m) { m.startRate = startRate; });
}

void AccountEntries::setPeriodRate(std::size_t row, const std::optional<QString>& periodRate) {
    change(row, [&](RateMarks& m) { m.periodRate = periodRate; });
}

void AccountEntries::setCheckMark(std::size_t row, std::optional<double> checkMark) {
    change(row, [&](RateMarks& m) { m.checkMark = checkMark; });
}

int AccountEntries::save() {
    if (m_changed.empty())
        return 0;
    // In date order, as the rows are.
    std::vector<std::size_t> rows;
    rows.reserve(m_changed.size());
    for (const auto& [row, computed] : m_changed)
        rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // m_rows and m_changed are updated only after commit, so a DbError thrown by an update leaves
    // them as they were.
    Transaction transaction(m_db);
    {
        // Prepared once and run for each changed row. The inner scope ends the statement before
        // the commit.
        QSqlQuery update = m_db.prepare(QStringLiteral(
            "UPDATE RATE SET RT = ?, RT_FLG = ?, FLG = ? WHERE ACCT_KY = ? AND DT = ?"));
        for (std::size_t row : rows) {
            const RateMarks& m = m_changed.at(row);
            m_db.run(update, {textValue(m.startRate), textValue(m.periodRate),
                              m.checkMark ? QVariant(*m.checkMark) : QVariant(QMetaType::fromType<double>()),
                              m_accountKey, sqlDate(QDate::fromJulianDay(m_rows[row].day))});
        }
    }
    transaction.commit();
    for (auto& [row, computed] : m_changed)
        m_rows[row].stored = std::move(computed);
    m_changed.clear();
    return int(rows.size());
}

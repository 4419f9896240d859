/*
 * Writes formatted rate text onto an AccountEntries table, locating rows by day with find and
 * lowerBound, and counts an account's stored rates through the database.
 */
#include "RateWriter.h"

#include "RateText.h"
#include "core/storage/NameKey.h"

// Only an entry on exactly that day gets a start rate; if there is none, nothing is written.
void RateWriter::writeStartRate(qint64 day, const QString& rateText) {
    const int row = m_entries.find(day);
    if (row >= 0)
        m_entries.setStartRate(std::size_t(row), formatRate(rateText));
}

// lowerBound(day + 1) is the first entry after the day, so start 100 and end 130 cover entries on
// days 101 to 130.
void RateWriter::writePeriodRate(qint64 startDay, qint64 endDay, const QString& rateText) {
    const QString rate = formatRate(rateText);
    const std::size_t end = m_entries.lowerBound(endDay + 1);
    for (std::size_t i = m_entries.lowerBound(startDay + 1); i < end; ++i)
        m_entries.setPeriodRate(i, rate);
}

void RateWriter::clearPeriodRates(qint64 day, ClearMode mode) {
    // split is the first entry after the day: UpTo clears [0, split), and After clears [split,
    // end).
    const std::size_t split = m_entries.lowerBound(day + 1);
    const std::size_t from = mode == UpTo ? 0 : split;
    const std::size_t to = mode == UpTo ? split : m_entries.rows().size();
    for (std::size_t i = from; i < to; ++i)
        m_entries.setPeriodRate(i, std::nullopt);
}

// The account is matched by accountNameKey, not by its name as given.
bool RateWriter::hasEntries(Database& db, const QString& accountName) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM RATE JOIN ACCOUNT USING (ACCT_KY) "
                                    "WHERE ACCOUNT.ACCT_NM_KEY = ?"),
                     {accountNameKey(accountName)})
               .toInt() > 0;
}

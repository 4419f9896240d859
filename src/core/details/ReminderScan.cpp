/*
 * Finds the open detail items whose reminder falls within the lead time and shows each through the
 * Show callback, one after another. It then applies the user's answer: ticking the task, or
 * stopping the rest of the scan through AppContext's shared skipReminders flag. LeadTime reads and
 * stores the lead time itself in APPLICATION.
 */
#include "ReminderScan.h"

#include "DetailItems.h"
#include "core/money/Dates.h"

#include <QSqlQuery>

ReminderScan::ReminderScan(AppContext& context, Show show) : m_context(context), m_show(std::move(show)) {}

std::vector<std::pair<int, int>> ReminderScan::dueItems(Database& db, const QDate& today) {
    const int days = db.scalar(QStringLiteral("SELECT RmndrDay FROM APPLICATION")).toInt();
    // The end is built by day arithmetic. With today 30 December and 5 days, the day becomes 35
    // and carries into 4 January.
    const QDate end = buildDate(today.year(), today.month(), today.day() + days);
    std::vector<std::pair<int, int>> items;
    // An item without a mark (TSK_CMPLTE Null) is not "<> -1", so it stays out.
    QSqlQuery q = db.query(QStringLiteral("SELECT ACCT_KY, ACCT_DTL_KY FROM ACCOUNT_DETAIL "
                                          "WHERE RMND_DT BETWEEN ? AND ? AND TSK_CMPLTE <> -1 "
                                          "ORDER BY RMND_DT, ACCT_DTL_KY"),
                           {sqlDate(today), sqlDate(end)});
    while (q.next())
        items.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    return items;
}

void ReminderScan::scanAll() {
    int number = 0;
    // Numbers run from 1, in the order dueItems returns.
    for (const auto& [account, item] : dueItems(*m_context.database, m_context.today()))
        showReminder(account, item, ++number);
}

void ReminderScan::showReminder(int accountKey, int itemKey, int number) {
    // Once the user chose Close All, every later reminder of the scan returns here.
    if (m_context.skipReminders)
        return;
    Database& db = *m_context.database;
    // The item is read again, and only if it is not done, so an item ticked or deleted since the
    // list was built is skipped.
    QSqlQuery q = db.query(QStringLiteral("SELECT A.ACCT_NM, AD.ACCT_DTL_NM, AD.ACCT_DTL_DSC, AD.RMND_DT "
                                          "FROM ACCOUNT AS A JOIN ACCOUNT_DETAIL AS AD ON A.ACCT_KY = AD.ACCT_KY "
                                          "WHERE AD.ACCT_KY = ? AND AD.ACCT_DTL_KY = ? AND AD.TSK_CMPLTE <> -1"),
                           {accountKey, itemKey});
    if (!q.next())
        return;
    const Reminder reminder{accountKey,           itemKey,
                            q.value(0).toString(), q.value(1).toString(),
                            q.value(2).toString(), dateFromSql(q.value(3)),
                            number};
    // Releases the result set before the modal window runs and before the item may be written.
    q = QSqlQuery();
    const Answer answer = m_show(reminder);
    // Closing by the title bar discards the tick as well.
    if (answer.closed == Closed::TitleBar)
        return;
    if (answer.completed)
        DetailItems::setTaskComplete(db, true, accountKey, itemKey);
    // The completion is stored before the remaining reminders are switched off.
    if (answer.closed == Closed::CloseAll)
        m_context.skipReminders = true;
}

namespace LeadTime {

int read(Database& db) { return db.scalar(QStringLiteral("SELECT RmndrDay FROM APPLICATION")).toInt(); }

bool store(Database& db, const QString& typed) {
    bool ok = false;
    // Only a whole number from 1 to 365 inclusive is stored. "0", "366" or blank text returns
    // false.
    const int days = typed.trimmed().toInt(&ok);
    if (!ok || days < 1 || days > 365)
        return false;
    db.exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = ?"), {days});
    return true;
}

} // namespace LeadTime

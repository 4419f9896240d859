/*
 * Reads and writes the ACCOUNT_DETAIL rows of the one account given at construction. It lists
 * them, saves a new or edited item after checks and questions through Dialogs, deletes after a
 * confirmation, and ticks tasks. Every statement is scoped by the account key, so an item key of
 * another account is never touched. Grouped writes go through one Transaction and commit together.
 * saveItem turns a DbError into a message and Failed, while deleteItems lets the error reach its
 * caller.
 */
#include "DetailItems.h"

#include "core/money/Dates.h"
#include "core/program/Program.h"

#include <QSqlQuery>

DetailItems::DetailItems(Database& db, Dialogs& dialogs, const ErrorLog& log, int accountKey)
    : m_db(db), m_dialogs(dialogs), m_log(log), m_accountKey(accountKey) {}

std::vector<DetailItems::Item> DetailItems::load() {
    std::vector<Item> items;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ACCT_DTL_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE, ACCT_DTL_DSC "
                                            "FROM ACCOUNT_DETAIL WHERE ACCT_KY = ? ORDER BY ACCT_DTL_KY"),
                             {m_accountKey});
    // Rows come in key order. A null TSK_CMPLTE, which an item without a date has, stays nullopt
    // rather than becoming 0.
    while (q.next())
        items.push_back({q.value(0).toInt(), q.value(1).toString(), dateFromSql(q.value(2)),
                         q.value(3).isNull() ? std::nullopt : std::optional(q.value(3).toInt()),
                         q.value(4).toString()});
    return items;
}

void DetailItems::insert(const Input& input, const std::optional<QDate>& date, bool opened) {
    // Name and description are stored trimmed. Without a date RMND_DT is Null, and an item not
    // opened gets a Null TSK_CMPLTE, which keeps it out of the start-up reminders' "<> -1" test.
    m_db.exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, ACCT_DTL_DSC, RMND_DT, TSK_CMPLTE) "
                             "VALUES (?, ?, ?, ?, ?)"),
              {m_accountKey, input.name.trimmed(), input.description.trimmed(), sqlDate(date ? QVariant(*date) : QVariant()),
               opened ? QVariant(0) : QVariant(QMetaType::fromType<int>())});
}

DetailItems::Outcome DetailItems::saveItem(Mode mode, const Input& input, int editedKey) {
    const QString name = input.name.trimmed();
    // A name made only of blanks counts as none, since the name is stored trimmed.
    if (name.isEmpty()) {
        m_dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                           QStringLiteral("Account Detail Name is required field. Please enter account detail name "
                                          "and then click on Save.")});
        return Outcome::Refused;
    }
    // A recurrence whose range held no date, for instance an end before the start, gives an empty
    // list. It is refused rather than saving no row.
    if (mode == Mode::AddNew && input.dates && input.dates->isEmpty()) {
        m_dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                           NoRecurrenceDate});
        return Outcome::Refused;
    }
    try {
        // The duplicate test uses the trimmed name, as it is stored, and runs only for new items.
        // The question defaults to Yes, and any other answer stops with NameTaken. A DbError from
        // this count also ends in Failed.
        if (mode == Mode::AddNew &&
            m_db.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT_DETAIL WHERE ACCT_KY = ? AND ACCT_DTL_NM = ?"),
                        {m_accountKey, name})
                    .toInt() > 0 &&
            m_dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes, programTitle(),
                               QStringLiteral("Data for the same Account Detail Name exists in database.\r\n"
                                              "Do you want to save with same Name?")}) != Dialogs::Answer::Yes)
            return Outcome::NameTaken;
        // commit is reached only after every row is written, so a DbError part way through a
        // recurrence leaves the transaction uncommitted.
        Transaction transaction(m_db);
        if (mode == Mode::Edit) {
            // An edit with a date sets TSK_CMPLTE to 0, which clears any done mark. Without a date
            // it becomes Null, like a new undated item.
            m_db.exec(QStringLiteral("UPDATE ACCOUNT_DETAIL SET ACCT_DTL_NM = ?, ACCT_DTL_DSC = ?, RMND_DT = ?, "
                                     "TSK_CMPLTE = ? WHERE ACCT_KY = ? AND ACCT_DTL_KY = ?"),
                      {name, input.description.trimmed(),
                       sqlDate(input.date ? QVariant(*input.date) : QVariant()),
                       input.date ? QVariant(0) : QVariant(QMetaType::fromType<int>()), m_accountKey, editedKey});
        } else if (input.dates) {
            // Each recurrence date becomes its own open item with the same name and description;
            // input.date is not used here.
            for (const QDate& date : *input.dates)
                insert(input, date, true);
        } else {
            // A single item is open only when it has a date.
            insert(input, input.date, input.date.has_value());
        }
        transaction.commit();
        return Outcome::Saved;
    } catch (const DbError& error) {
        m_dialogs.message(databaseFailure(error, QStringLiteral("The account detail was not saved"), m_db.path(), m_log));
        return Outcome::Failed;
    }
}

int DetailItems::deleteItems(const QList<int>& keys) {
    // An empty selection returns 0 without asking.
    if (keys.isEmpty())
        return 0;
    const QString question = deletionQuestion(keys.size());
    // The question defaults to No, so only an explicit Yes deletes anything.
    if (m_dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
                           question}) != Dialogs::Answer::Yes)
        return 0;
    Transaction transaction(m_db);
    for (int key : keys)
        m_db.exec(QStringLiteral("DELETE FROM ACCOUNT_DETAIL WHERE ACCT_KY = ? AND ACCT_DTL_KY = ?"), {m_accountKey, key});
    transaction.commit();
    // The result is the number of keys given, counted whether or not each one matched a row.
    return int(keys.size());
}

void DetailItems::setTaskComplete(bool done, int itemKey) { setTaskComplete(m_db, done, m_accountKey, itemKey); }

void DetailItems::setTaskComplete(Database& db, bool done, int accountKey, int itemKey) {
    // Done is stored as -1 and open as 0. The account key in the WHERE clause limits the change to
    // that account's item.
    db.exec(QStringLiteral("UPDATE ACCOUNT_DETAIL SET TSK_CMPLTE = ? WHERE ACCT_DTL_KY = ? AND ACCT_KY = ?"),
            {done ? -1 : 0, itemKey, accountKey});
}

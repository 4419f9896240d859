/*
 * Saves or deletes an account's entries, asking the user through Dialogs where a choice is needed.
 * Each change is written inside a Transaction together with the AccountRates recomputation it
 * triggers, and is committed only after both have run. A DbError is caught at the public entry
 * points and reported with what was not done; nothing is committed then.
 */
#include "EntryEditor.h"

#include "core/money/Dates.h"
#include "core/money/TypedNumbers.h"
#include "core/program/Program.h"
#include "core/rates/AccountRates.h"

#include <algorithm>

EntryEditor::EntryEditor(Database& db, const ErrorLog& log, Dialogs& dialogs,
                         SolverWaiting waiting)
    : m_db(db), m_log(log), m_dialogs(dialogs), m_waiting(std::move(waiting)) {}

void EntryEditor::report(const DbError& error, const QString& notDone) {
    m_dialogs.message(databaseFailure(error, notDone, m_db.path(), m_log));
}

namespace {

// True for an empty box as well as a typed zero.
bool blankOrZero(const TypedNumber& typed) { return !typed.value || typed.value->units() == 0; }

} // namespace

EntryEditor::Outcome EntryEditor::saveEntry(int accountKey, Mode& mode, Input& input) {
    if (!input.date.isValid()) {
        refuse(QStringLiteral("The date format is incorrect."));
        return Outcome::KeepTyping;
    }
    // Not const: on an account's earliest entry it may be replaced by the balance.
    TypedNumber investment = readNumber(input.investment);
    const TypedNumber balance = readNumber(input.balance);
    // Stops at the first number that cannot be read; the investment is checked before the balance.
    for (const auto& [typed, what] : {std::pair{investment, QStringLiteral("The investment")},
                                      std::pair{balance, QStringLiteral("The balance")}}) {
        if (typed.problem != TypedNumber::Problem::None) {
            refuse(numberRefusal(what, typed));
            return Outcome::KeepTyping;
        }
    }
    try {
        AccountRates rates(m_db, m_log, m_waiting);
        // Only for an entry with no earlier entry before its date, a nonzero balance and no
        // investment; the user may cancel.
        if (rates.noEntryBefore(input.date, accountKey) && !blankOrZero(balance) && blankOrZero(investment)) {
            const Dialogs::Answer answer = m_dialogs.message(
                {Dialogs::Icon::Information, Dialogs::Buttons::OkCancel, Dialogs::Answer::Ok,
                 programTitle(),
                 QStringLiteral(" Since this is the earliest record for this account, this balance will\r\n"
                                " also be put in investment field for calculation purpose. Check the\r\n"
                                " Help file for further clarification (Topic: Quirks of the software;\r\n"
                                " Section: Entering the first record).")});
            if (answer != Dialogs::Answer::Ok)
                return Outcome::Cancelled;
            // Written back into `input` as well, so the caller's boxes show the copied amount.
            input.investment = input.balance;
            investment = balance;
        }
        const bool exists = rates.entryExists(input.date, accountKey);
        if (mode == Mode::AddNew && exists) {
            const Dialogs::Answer answer = m_dialogs.message(
                {Dialogs::Icon::Question, Dialogs::Buttons::OkCancel, Dialogs::Answer::Cancel, programTitle(),
                 QStringLiteral("A record for this date already exists. Do you want to replace it?")});
            if (answer != Dialogs::Answer::Ok)
                return Outcome::Cancelled;
            // The caller's mode becomes Edit, so the write below updates the existing row instead
            // of inserting a second one on that date.
            mode = Mode::Edit;
        }
        // Checked after the questions, so a wholly blank entry is refused only once any dialog has
        // been answered.
        if (blankOrZero(investment) && blankOrZero(balance)) {
            refuse(QStringLiteral("Please enter investment and/or balance amount."));
            return Outcome::KeepTyping;
        }
        // If the write or the recalculation throws, `commit` is never reached and the catch
        // reports the failure.
        Transaction transaction(m_db);
        writeEntry(accountKey, mode == Mode::Edit, {input.date, investment.value, balance.value, input.comment});
        rates.recalcAfterSave(accountKey, input.date);
        transaction.commit();
        // The mode goes back to Browse only once the commit has succeeded; on failure it stays as
        // it was.
        mode = Mode::Browse;
        return Outcome::Saved;
    } catch (const DbError& error) {
        report(error, QStringLiteral("The entry was not saved"));
        return Outcome::Failed;
    }
}

void EntryEditor::refuse(const QString& text) {
    m_dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(), text});
}

void EntryEditor::writeEntry(int accountKey, bool update, const Entry& entry) {
    const QVariant invested = Money::toSql(entry.investment);
    const std::optional<Money> balance = entry.balance;
    const QVariant date = sqlDate(entry.date);
    const QString comment = entry.comment.trimmed();
    // Each save clears the stored start rate (RT) so that it can be recomputed.
    if (update) {
        // An entry without a balance cannot stay checked; one with a balance
        // keeps its mark, or gets an unchecked one.
        m_db.exec(balance ? QStringLiteral("UPDATE RATE SET PRNCPL = ?, BLNCE = ?, RT = NULL, CMNT = ? "
                                           "WHERE ACCT_KY = ? AND DT = ?")
                          : QStringLiteral("UPDATE RATE SET PRNCPL = ?, BLNCE = ?, RT = NULL, FLG = NULL, "
                                           "CMNT = ? WHERE ACCT_KY = ? AND DT = ?"),
                  {invested, Money::toSql(balance), comment, accountKey, date});
        // Gives an unchecked mark (0) only to a row whose mark is null.
        if (balance)
            m_db.exec(QStringLiteral("UPDATE RATE SET FLG = 0 WHERE ACCT_KY = ? AND DT = ? AND FLG IS NULL"),
                      {accountKey, date});
    } else {
        // A new entry with a balance starts unchecked (0); one without a balance gets a null
        // double.
        m_db.exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, RT, FLG, CMNT) "
                                 "VALUES (?, ?, ?, ?, NULL, ?, ?)"),
                  {accountKey, date, invested, Money::toSql(balance),
                   balance ? QVariant(0.0) : QVariant(QMetaType::fromType<double>()), comment});
    }
}

int EntryEditor::deleteEntries(int accountKey, const QList<QDate>& dates) {
    if (dates.isEmpty())
        return 0;
    const QString question = deletionQuestion(dates.size());
    if (m_dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                           programTitle(), question}) != Dialogs::Answer::Yes)
        return 0;
    try {
        Transaction transaction(m_db);
        // The earliest date among the deleted entries that had an investment, for the
        // recalculation.
        std::optional<QDate> earliestInvestment;
        for (const QDate& date : dates) {
            const QVariant invested = m_db.scalar(
                QStringLiteral("SELECT PRNCPL FROM RATE WHERE ACCT_KY = ? AND DT = ?"), {accountKey, sqlDate(date)});
            if (!invested.isNull())
                earliestInvestment = std::min(earliestInvestment.value_or(date), date);
            m_db.exec(QStringLiteral("DELETE FROM RATE WHERE ACCT_KY = ? AND DT = ?"), {accountKey, sqlDate(date)});
        }
        // When no entries remain, no date is passed on.
        const bool rowsRemain =
            m_db.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {accountKey}).toInt() > 0;
        AccountRates(m_db, m_log, m_waiting).recalcAfterDelete(accountKey, rowsRemain ? earliestInvestment : std::nullopt);
        transaction.commit();
        // The count of dates asked for, whether or not each one matched a row.
        return int(dates.size());
    } catch (const DbError& error) {
        report(error, QStringLiteral("No entry was deleted"));
        return 0;
    }
}

bool EntryEditor::refreshRates(int accountKey) {
    try {
        Transaction transaction(m_db);
        AccountRates(m_db, m_log, m_waiting).refreshRates(accountKey);
        transaction.commit();
        return true;
    } catch (const DbError& error) {
        report(error, QStringLiteral("The rates were not recomputed"));
        return false;
    }
}

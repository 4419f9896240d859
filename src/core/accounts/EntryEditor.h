#pragma once

#include "core/money/Money.h"
#include "core/program/DatabaseFailure.h"
#include "core/rates/RateJobs.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QList>

#include <functional>

class ErrorLog;

// Saving and deleting entries of one account, each as one transaction with
// the recomputation of the rates it changes: all of it lands, or none.
class EntryEditor {
public:
    enum class Mode { Browse, AddNew, Edit };
    enum class Outcome {
        Saved,          // written and recomputed; back to browsing
        Cancelled,      // the user declined a question; nothing written
        KeepTyping,     // told why; nothing written; the user goes on typing
        Failed          // reported to the user; nothing written; the mode as it was
    };

    struct Input {
        QDate date;
        QString investment;
        QString balance;
        QString comment;
    };

    EntryEditor(Database& db, const ErrorLog& log, Dialogs& dialogs,
                SolverWaiting waiting = {});

    // May copy the balance into the investment (the account's earliest
    // entry) and turn an add into an edit (an entry on that date exists).
    Outcome saveEntry(int accountKey, Mode& mode, Input& input);

    // Asks first; returns how many entries were deleted (0 when the user
    // declined or it failed).
    int deleteEntries(int accountKey, const QList<QDate>& dates);

    // Clears and recomputes every rate of the account.
    bool refreshRates(int accountKey);

private:
    struct Entry {
        QDate date;
        std::optional<Money> investment;
        std::optional<Money> balance;
        QString comment;
    };
    void writeEntry(int accountKey, bool update, const Entry& entry);
    void refuse(const QString& text);
    void report(const DbError& error, const QString& notDone);

    Database& m_db;
    const ErrorLog& m_log;
    Dialogs& m_dialogs;
    SolverWaiting m_waiting;
};

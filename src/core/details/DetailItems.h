#pragma once

#include "core/program/DatabaseFailure.h"
#include "core/program/ErrorLog.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QList>

#include <optional>
#include <vector>

// The detail items (tasks with reminder dates) of one account.
inline const QString NoRecurrenceDate =
    QStringLiteral("The recurrence gives no reminder date. Change its range, or cancel it to save a single item.");

class DetailItems {
public:
    struct Item {
        int key; // ACCT_DTL_KY, 32 bits
        QString name;
        std::optional<QDate> reminder;
        std::optional<int> taskComplete; // -1 done, 0 open, none without a date
        QString description;
    };

    DetailItems(Database& db, Dialogs& dialogs, const ErrorLog& log, int accountKey);

    std::vector<Item> load();

    enum class Mode { AddNew, Edit };
    enum class Outcome {
        Saved,
        Refused,     // told why (no name, no date in the recurrence); the user goes on typing
        NameTaken,   // the user declined a second item of that name
        Failed       // told; nothing written
    };
    struct Input {
        QString name;
        QString description;
        std::optional<QDate> date;
        // With dates, an added item is stored once a date and `date` is ignored.
        std::optional<QList<QDate>> dates;
    };
    // An edit updates the item `editedKey` and always reopens it (or clears
    // its mark when the date went).
    Outcome saveItem(Mode mode, const Input& input, int editedKey = -1);

    // Asks first; returns how many were deleted.
    int deleteItems(const QList<int>& keys);

    // Ticks (done) or clears a task.
    void setTaskComplete(bool done, int itemKey);
    static void setTaskComplete(Database& db, bool done, int accountKey, int itemKey);

private:
    void insert(const Input& input, const std::optional<QDate>& date, bool opened);

    Database& m_db;
    Dialogs& m_dialogs;
    const ErrorLog& m_log;
    int m_accountKey;
};

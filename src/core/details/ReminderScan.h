#pragma once

#include "core/program/AppContext.h"

#include <QDate>

#include <functional>

// The start-up reminders: every open task due within the lead time, earliest
// first, one window at a time.
class ReminderScan {
public:
    struct Reminder {
        int accountKey;
        int itemKey;
        QString accountName;
        QString itemName;
        QString description;
        std::optional<QDate> date;
        int number; // running number, from 1
    };
    enum class Closed { TitleBar, Close, CloseAll };
    struct Answer {
        Closed closed = Closed::TitleBar;
        bool completed = false; // "Do not remind anymore (Task completed)"
    };
    // Shows one reminder modally and tells how the user closed it.
    using Show = std::function<Answer(const Reminder&)>;

    ReminderScan(AppContext& context, Show show);

    // The items whose reminder falls from today to today plus the lead time in days,
    // not completed, earliest first: (account key, item key).
    static std::vector<std::pair<int, int>> dueItems(Database& db, const QDate& today);
    // The whole scan of the start-up.
    void scanAll();
    void showReminder(int accountKey, int itemKey, int number);

private:
    AppContext& m_context;
    Show m_show;
};

// How many days ahead reminders come, 1 to 365.
namespace LeadTime {
int read(Database& db);
// Stores the typed number of days; false (nothing stored) outside 1 to 365.
bool store(Database& db, const QString& typed);
inline const QString Refusal = QStringLiteral("Please enter the Reminder Alert Day between 1 and 365 days");
} // namespace LeadTime

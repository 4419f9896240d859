#pragma once

#include "core/storage/Database.h"

#include <QDate>
#include <QLocale>

#include <optional>
#include <vector>

// The consolidated screen's search over the detail items of all accounts.
struct DetailSearch {
    enum class Column { ShowAll, AccountName, Currency, RemindDate, AccountDetail, Description };
    enum class Order { AccountName, Currency, RemindDate, TaskComplete, AccountDetail, Description };
    enum class Direction { Next, Last };
    enum class Period { Week, Month, Year };

    Column column = Column::ShowAll;
    QString text;       // matched literally, anywhere in the column, without regard to case
    bool range = false; // only reminders in the range below
    Direction direction = Direction::Next;
    QString count;      // a number in the locale; none is 0
    Period period = Period::Month;
    Order order = Order::AccountName;
    bool descending = false;

    struct Range {
        QDate from, to;
    };
    // nullopt when the count is not a number.
    std::optional<double> rangeCount(const QLocale& locale = QLocale()) const;
    // The range from today, within the dates the file can keep.
    Range rangeOn(const QDate& today) const;

    struct Row {
        int accountKey;
        int detailKey;
        QString accountName;
        QString currency;
        std::optional<QDate> reminder;
        std::optional<int> taskComplete;
        QString detailName;
        QString description;
    };
    std::vector<Row> run(Database& db, const QDate& today) const;
};

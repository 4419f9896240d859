/*
 * Expands a repeat pattern into a list of reminder dates, each stepped from the one before by
 * nextDate. evaluate first decides how many dates to make, either from the count or by walking to
 * the end date, and then builds them from the start.
 */
#include "Recurrence.h"

#include "core/money/Dates.h"
#include "core/program/Program.h"

namespace Recurrence {

QDate nextDate(Pattern pattern, const QDate& d) {
    switch (pattern) {
    case Pattern::Weekly:
        // Each step starts from the previous result, so a carried-over day stays shifted: 31
        // January, then 3 March, then 3 April.
        return buildDate(d.year(), d.month(), d.day() + 7);
    case Pattern::Monthly:
        return buildDate(d.year(), d.month() + 1, d.day());
    case Pattern::Yearly:
        return buildDate(d.year() + 1, d.month(), d.day());
    }
    return d;
}

std::optional<QList<QDate>> evaluate(Dialogs& dialogs, Pattern pattern, const QDate& start, std::optional<int> count,
                                     const QDate& end) {
    // The message is only shown and nothing stops. With no count, the walk below then makes no
    // date, which gives an empty list.
    if (end < start)
        dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                         QStringLiteral("The End Date is earlier than Start Date.")});
    auto tooMany = [&dialogs] {
        return dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::OkCancel, Dialogs::Answer::Ok, programTitle(),
                                QStringLiteral("There are more than 500 reminder dates \r\nOnly 500 reminder dates "
                                               "will be populated.")}) == Dialogs::Answer::Ok;
    };
    int n = 0;
    if (count) {
        // A negative count gives no dates.
        n = std::max(0, *count);
        if (n > MaxDates) {
            if (!tooMany())
                return std::nullopt;
            n = MaxDates;
        }
    } else {
        // The walk only counts dates. It stops once 500 are reached and asks the user, who may
        // cancel the whole list.
        for (QDate d = start; d <= end; d = nextDate(pattern, d)) {
            if (++n == MaxDates) {
                if (!tooMany())
                    return std::nullopt;
                break;
            }
        }
    }
    QList<QDate> dates;
    QDate d = start;
    for (int i = 0; i < n; ++i, d = nextDate(pattern, d))
        dates.append(d);
    return dates;
}

} // namespace Recurrence

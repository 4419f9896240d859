#pragma once

#include "core/program/Dialogs.h"

#include <QDate>
#include <QList>

#include <optional>

// A repeating task as a list of reminder dates, at most 500 at a time.
namespace Recurrence {

enum class Pattern { Weekly, Monthly, Yearly };
inline constexpr int MaxDates = 500;

// The next date of the pattern; an out-of-range day or month carries over
// (31 January monthly gives 3 March, or 2 March in a leap year).
QDate nextDate(Pattern pattern, const QDate& date);

// The dates from the start on: `count` of them, or up to and including the
// end. Asks before cutting a list at 500 dates; nullopt when the user then
// cancels. Tells when the end lies before the start, and goes on.
std::optional<QList<QDate>> evaluate(Dialogs& dialogs, Pattern pattern, const QDate& start,
                                     std::optional<int> count, const QDate& end);

} // namespace Recurrence

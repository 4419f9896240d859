#pragma once

#include "CsvTable.h"
#include "core/money/Money.h"
#include "core/rates/RateJobs.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QLocale>

#include <functional>
#include <optional>
#include <vector>

class ErrorLog;

// How the columns of a file read as entries; -1 for a column not used.
struct ImportSettings {
    enum class DateForm { Iso, Locale, DayFirst, MonthFirst };
    enum class Decimal { Point, Comma };

    bool header = false;
    DateForm dateForm = DateForm::Iso;
    Decimal decimal = Decimal::Point;
    int dateColumn = -1;
    int investmentColumn = -1; // a signed amount, or money in
    int withdrawalColumn = -1; // money out, subtracted from the investment
    int balanceColumn = -1;
    int commentColumn = -1;
    int checkColumn = -1; // a balance checked for the period rates
    // Every date reads both day first and month first: the user must choose.
    bool datesAmbiguous = false;

    // What the columns and their first values suggest; the date form is
    // judged on every row, in a pass over the file.
    static ImportSettings guess(const CsvTable& table, const QLocale& locale = QLocale(),
                                const ReadProgress& progress = {});
    static QString dateFormName(DateForm form, const QLocale& locale = QLocale());
    // Two dates of an ambiguous file, each read day first and month first.
    QString ambiguousDatesShown(const CsvTable& table, const QLocale& locale = QLocale()) const;
    static std::optional<DateForm> dateFormNamed(const QString& name);
};

struct ImportRow {
    int line = 0;
    QDate date;
    std::optional<Money> investment;
    std::optional<Money> balance;
    QString comment;
    bool checked = false;
    // The same entry: the line it came from does not count.
    bool operator==(const ImportRow& other) const {
        return date == other.date && investment == other.investment && balance == other.balance &&
               comment == other.comment && checked == other.checked;
    }
};

// What an import does with the changed entries: the file's values, or the account's.
enum class ExistingEntries { Replace, Skip };

// What an import would do to an account, and every line it cannot use.
struct ImportPlan {
    std::vector<ImportRow> additions;
    std::vector<ImportRow> replacements; // changed: an entry of the account has the date and other values
    std::vector<ImportRow> stored;       // that entry as it is, one for each replacement
    std::vector<ImportRow> same;         // stored already, as the file has it: never written
    std::vector<LineProblem> problems;
    // Which values the file carries; a replaced entry keeps those it does not.
    struct Carried {
        bool investment = true, balance = true, comment = true, check = true;
    } carried;

    // Reads the file once more, row by row.
    static ImportPlan make(const CsvTable& table, const ImportSettings& settings, Database& db, int accountKey,
                           const QLocale& locale = QLocale(), const ReadProgress& progress = {});
    // The entry a replacement leaves: the file's values, and the stored ones
    // it does not carry.
    ImportRow afterReplacing(std::size_t replacement) const;
    // "12 new, 30 same, 3 changed, 1 unreadable: 15 entries to write."
    QString summary(ExistingEntries changed) const;
};

// Thrown by `waiting` to stop an import; nothing of it is kept.
struct ImportCancelled {};

// Writes the plan, replacing or skipping the entries it would replace, and
// recomputes the account's rates, all in one transaction: all or nothing.
// The plan is let go once written, before the rates are solved: pass it on
// with std::move where it is not needed after. `waiting` runs now and then
// while the rates are solved. Returns how many entries were written.
int applyImport(Database& db, const ErrorLog& log, int accountKey, ImportPlan plan, ExistingEntries existing,
                const SolverWaiting& waiting = {});

/*
 * Turns a parsed delimited file into entries of one account in three steps. ImportSettings::guess
 * infers from the kept first records whether there is a header, which decimal separator amounts
 * use and which column holds what, then reads the whole file once to pick the date form.
 * ImportPlan::make reads every record against those settings. It refuses bad lines with their
 * reasons and sorts the rest into new entries, entries equal to those stored, and replacements,
 * noting which kinds of value the file carries. applyImport writes a plan in one transaction,
 * after a snapshot and an undo record, and then has the account's rates solved again.
 */
#include "EntryImport.h"

#include "ImportUndo.h"

#include "core/money/Dates.h"
#include "core/money/TypedNumbers.h"
#include "core/rates/AccountRates.h"
#include "core/storage/Snapshots.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Counted in code points, not UTF-16 units, where the plan checks it.
constexpr int LongestComment = 255;
// Caps the values per column that guessing looks at; the table keeps at most FirstRecordsKept
// records anyway.
constexpr int SampledValues = 50;

// German reads "1.234,56" with a comma for decimals and a point for groups; US English the
// reverse.
QLocale numberLocale(ImportSettings::Decimal decimal) {
    return QLocale(decimal == ImportSettings::Decimal::Comma ? QLocale::German : QLocale::English,
                   decimal == ImportSettings::Decimal::Comma ? QLocale::Germany : QLocale::UnitedStates);
}

// One or two digits, one or two digits, four digits, separated by a point, slash or dash (the two
// separators need not match). "03/04/2024" is 3 April day first and 4 March month first;
// "13/01/2024" is no date month first, as month 13 fails QDate's check.
std::optional<QDate> numericDate(const QString& text, bool dayFirst) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int first = m.captured(1).toInt(), second = m.captured(2).toInt();
    const QDate date(m.captured(3).toInt(), dayFirst ? second : first, dayFirst ? first : second);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Leading and trailing blanks are ignored. The locale form returns what dateFromShortText gives;
// the other three forms are held to the EarliestDate..LatestDate range below.
std::optional<QDate> readDate(const QString& raw, ImportSettings::DateForm form, const QLocale& locale) {
    const QString text = raw.trimmed();
    std::optional<QDate> date;
    switch (form) {
    case ImportSettings::DateForm::Iso: {
        // Two-digit month and day are required, so "2024-1-5" is no ISO date.
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (iso.match(text).hasMatch())
            if (const QDate d = QDate::fromString(text, Qt::ISODate); d.isValid())
                date = d;
        break;
    }
    case ImportSettings::DateForm::Locale:
        return dateFromShortText(text, locale);
    case ImportSettings::DateForm::DayFirst:
        date = numericDate(text, true);
        break;
    case ImportSettings::DateForm::MonthFirst:
        date = numericDate(text, false);
        break;
    }
    if (date && (*date < EarliestDate || *date > LatestDate))
        return std::nullopt;
    return date;
}

bool isNumber(const QString& text, ImportSettings::Decimal decimal) {
    return readNumber(text.trimmed(), AmountRule, numberLocale(decimal)).value.has_value();
}

// The values of a column in the first rows after the header.
QStringList sampledValues(const CsvTable& table, bool header, int column) {
    // Skips the header record and blank cells, and reads a cell a short record lacks as blank; at
    // most SampledValues are taken.
    QStringList values;
    for (std::size_t r = header ? 1 : 0; r < table.firstRecords.size() && values.size() < SampledValues; ++r)
        if (const QString v = table.firstRecords[r].fields.value(column).trimmed(); !v.isEmpty())
            values << v;
    return values;
}

// More than half: a mistyped value or two does not hide what a column holds.
bool mostAre(const QStringList& values, const std::function<bool(const QString&)>& test) {
    // Strictly more than half: 26 of 50 is enough, 25 is not, and an empty list never qualifies.
    return 2 * std::count_if(values.begin(), values.end(), test) > values.size();
}

const QList<ImportSettings::DateForm>& formsToTry(const QLocale& locale) {
    using F = ImportSettings::DateForm;
    static const QList<F> dayFirst{F::Iso, F::Locale, F::DayFirst, F::MonthFirst};
    static const QList<F> monthFirst{F::Iso, F::Locale, F::MonthFirst, F::DayFirst};
    // The locale's short date format decides whether day-first or month-first is preferred;
    // dateFormOf breaks ties with this order.
    return shortDateFormat(locale).startsWith(QLatin1Char('d')) ? dayFirst : monthFirst;
}

bool isDate(const QString& text, const QLocale& locale) {
    // A value is a date when any of the four forms reads it.
    return std::any_of(formsToTry(locale).begin(), formsToTry(locale).end(),
                       [&](ImportSettings::DateForm f) { return readDate(text, f, locale).has_value(); });
}

// The form that reads every date of the file, judged on all rows; where
// day-first and month-first both do, the file is ambiguous and the user
// chooses. Failing that, the form most dates read in: a mistyped date or
// two does not turn it.
ImportSettings::DateForm dateFormOf(const CsvTable& table, ImportSettings& s, const QLocale& locale,
                                    const ReadProgress& progress) {
    using F = ImportSettings::DateForm;
    static constexpr F forms[] = {F::Iso, F::Locale, F::DayFirst, F::MonthFirst};
    qsizetype all = 0;
    std::map<F, qsizetype> readCount;
    // std::exchange yields true for the first record only when there is a header, so exactly that
    // record is skipped.
    bool atHeader = s.header;
    table.forEachRecord(
        [&](const CsvRecord& record) {
            // Blank or missing dates are not counted, so `all` is the number of rows with date
            // text.
            const QString value = std::exchange(atHeader, false) ? QString() : record.fields.value(s.dateColumn).trimmed();
            if (value.isEmpty())
                return true;
            ++all;
            for (F form : forms)
                readCount[form] += readDate(value, form, locale).has_value();
            return true;
        },
        progress);
    s.datesAmbiguous = false;
    // A file with no date text at all gets the ISO form.
    if (all == 0)
        return F::Iso;
    // ISO wins outright when it reads everything; an ISO string never matches the numeric
    // day-first or month-first pattern.
    if (readCount[F::Iso] == all)
        return F::Iso;
    const bool dayFirst = readCount[F::DayFirst] == all, monthFirst = readCount[F::MonthFirst] == all;
    // Rows such as "03/04/2024" and "05/06/2024" read both ways; the locale's order is chosen and
    // datesAmbiguous tells the caller to ask.
    if (dayFirst && monthFirst) {
        s.datesAmbiguous = true;
        return shortDateFormat(locale).startsWith(QLatin1Char('d')) ? F::DayFirst : F::MonthFirst;
    }
    if (dayFirst != monthFirst)
        return dayFirst ? F::DayFirst : F::MonthFirst;
    // Strict comparison keeps the earlier form of formsToTry on a tie, and ISO stays when no form
    // reads a single value.
    F best = F::Iso;
    qsizetype mostRead = 0;
    for (F form : formsToTry(locale))
        if (readCount[form] > mostRead) {
            mostRead = readCount[form];
            best = form;
        }
    return best;
}

int columnNamed(const QStringList& names, std::initializer_list<const char*> words) {
    // Words are tried in their order, so an earlier word claims its column even if a later word's
    // column stands further left. A cell matches only as a whole, trimmed and ignoring case; -1
    // when nothing matches.
    for (const char* word : words)
        for (int c = 0; c < names.size(); ++c)
            if (names[c].trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return c;
    return -1;
}

// No comment is Null; a comment is stored as read (the reader trimmed what was not part of it).
QVariant commentValue(const QString& comment) {
    // A Null of string type, so the column stores Null rather than an empty text.
    return comment.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(comment);
}

bool checkedText(const QString& text) {
    static const QStringList yes{QStringLiteral("x"), QStringLiteral("yes"), QStringLiteral("true"),
                                 QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("✓")};
    // Any case and surrounding blanks: "X", " Yes " and "TRUE" all count.
    return yes.contains(text.trimmed(), Qt::CaseInsensitive);
}

// The days the file gave already, a bit a day. Only when a day comes twice
// is the line that gave it first looked up, and from then on remembered.
class DaysSeen {
public:
    // One bit per day serves the usual file with no repeats; line numbers take memory only after a
    // first repeat.
    bool contains(const QDate& date) const { return m_bits[bit(date)]; }
    void add(const ImportRow& row) {
        m_bits[bit(row.date)] = true;
        // Once the index exists it is kept current, so later repeats need no rescan.
        if (m_indexed)
            m_lines.insert(row.date.toJulianDay(), row.line);
    }
    // On the first repeat, every row added so far sits in exactly one of the plan's three lists,
    // since make adds a row before placing it, so scanning them rebuilds the full index.
    int firstLine(const QDate& date, const ImportPlan& plan) {
        if (!m_indexed) {
            for (const auto* rows : {&plan.additions, &plan.same, &plan.replacements})
                for (const ImportRow& row : *rows)
                    m_lines.insert(row.date.toJulianDay(), row.line);
            m_indexed = true;
        }
        // Gives 0 for a day never added.
        return m_lines.value(date.toJulianDay());
    }

private:
    // The date must lie within EarliestDate..LatestDate, or the index falls outside m_bits.
    static std::size_t bit(const QDate& date) { return std::size_t(date.toJulianDay() - EarliestDate.toJulianDay()); }

    // Sized for every day from EarliestDate to LatestDate inclusive.
    std::vector<bool> m_bits = std::vector<bool>(bit(LatestDate) + 1);
    QHash<qint64, int> m_lines;
    bool m_indexed = false;
};

} // namespace

QString ImportSettings::dateFormName(DateForm form, const QLocale& locale) {
    switch (form) {
    case DateForm::Iso:
        return QStringLiteral("YYYY-MM-DD");
    case DateForm::Locale:
        // The locale's own short format in capitals, as refusal messages print it.
        return shortDateFormat(locale).toUpper();
    case DateForm::DayFirst:
        return QStringLiteral("D/M/YYYY");
    case DateForm::MonthFirst:
        return QStringLiteral("M/D/YYYY");
    }
    return QString();
}

QString ImportSettings::ambiguousDatesShown(const CsvTable& table, const QLocale& locale) const {
    QStringList lines;
    // Only the first two sampled values are examined, and only those that read both ways are
    // shown; the result is empty when neither does.
    for (const QString& value : sampledValues(table, header, dateColumn).mid(0, 2)) {
        const std::optional<QDate> dayFirst = readDate(value, DateForm::DayFirst, locale);
        const std::optional<QDate> monthFirst = readDate(value, DateForm::MonthFirst, locale);
        if (dayFirst && monthFirst)
            lines << QStringLiteral("%1 is %2 day first, or %3 month first.")
                         .arg(value, locale.toString(*dayFirst, QLocale::LongFormat),
                              locale.toString(*monthFirst, QLocale::LongFormat));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<ImportSettings::DateForm> ImportSettings::dateFormNamed(const QString& name) {
    static const QHash<QString, DateForm> forms{{QStringLiteral("iso"), DateForm::Iso},
                                                {QStringLiteral("locale"), DateForm::Locale},
                                                {QStringLiteral("day-first"), DateForm::DayFirst},
                                                {QStringLiteral("month-first"), DateForm::MonthFirst}};
    // Names match in any case; an unknown name gives nothing.
    if (const auto it = forms.constFind(name.toLower()); it != forms.constEnd())
        return *it;
    return std::nullopt;
}

ImportSettings ImportSettings::guess(const CsvTable& table, const QLocale& locale, const ReadProgress& progress) {
    ImportSettings s;
    // No records: default settings, nothing guessed.
    if (table.firstRecords.empty())
        return s;
    const QStringList first = table.firstRecords.front().fields;
    // A first line with any cell that reads as a date is data, otherwise it is taken as a header.
    // The width of that line sets how many columns are examined.
    const bool firstHasDate = std::any_of(first.begin(), first.end(), [&](const QString& f) { return isDate(f, locale); });
    s.header = !firstHasDate;
    const int columns = int(first.size());

    // The decimal separator most amounts of the file end with: one or two
    // digits after it (three would be a group).
    static const QRegularExpression pointEnd(QStringLiteral("\\.\\d{1,2}$")), commaEnd(QStringLiteral(",\\d{1,2}$"));
    // For example "12.50" counts for the point, "1,5" for the comma, "1.234" for neither. On a tie
    // the locale's decimal point decides.
    int point = 0, comma = 0;
    for (int c = 0; c < columns; ++c)
        for (const QString& v : sampledValues(table, s.header, c)) {
            point += pointEnd.match(v).hasMatch();
            comma += commaEnd.match(v).hasMatch();
        }
    s.decimal = comma > point || (comma == point && locale.decimalPoint() == QStringLiteral(","))
                    ? Decimal::Comma
                    : Decimal::Point;

    if (s.header) {
        // The words banks use, in English, German, French, Spanish and Dutch.
        s.dateColumn = columnNamed(first, {"date", "datum", "day", "booking date", "value date", "buchungstag",
                                           "buchungsdatum", "valuta", "wertstellung", "date d'opération",
                                           "date de valeur", "fecha", "fecha valor", "boekdatum", "rentedatum"});
        s.investmentColumn = columnNamed(first, {"investment", "amount", "deposit", "in", "paid in", "contribution",
                                                 "credit", "einzahlung", "betrag", "haben", "montant", "crédit",
                                                 "importe", "abono", "ingreso", "bedrag", "bij"});
        s.withdrawalColumn = columnNamed(first, {"withdrawal", "out", "paid out", "debit", "auszahlung", "soll",
                                                 "débit", "cargo", "reintegro", "af"});
        s.balanceColumn = columnNamed(first, {"balance", "value", "saldo", "market value", "kontostand", "solde",
                                              "saldo final"});
        s.commentColumn = columnNamed(first, {"comment", "description", "memo", "note", "text", "kommentar",
                                              "buchungstext", "verwendungszweck", "beschreibung", "libellé", "libelle",
                                              "concepto", "descripción", "omschrijving", "mededelingen"});
        s.checkColumn = columnNamed(first, {"checked", "check"});
    }
    // Without a named date column, the leftmost column whose sampled values are mostly dates is
    // used.
    if (s.dateColumn < 0)
        for (int c = 0; c < columns && s.dateColumn < 0; ++c)
            if (mostAre(sampledValues(table, s.header, c), [&](const QString& v) { return isDate(v, locale); }))
                s.dateColumn = c;
    // Columns of numbers no name claimed: the first the investment, the next the balance.
    QList<int> numeric;
    // Only columns no name or the date search has taken are considered, from left to right.
    for (int c = 0; c < columns; ++c)
        if (c != s.dateColumn && c != s.investmentColumn && c != s.withdrawalColumn && c != s.balanceColumn &&
            mostAre(sampledValues(table, s.header, c), [&](const QString& v) { return isNumber(v, s.decimal); }))
            numeric << c;
    // A named withdrawal column alone stops the first numeric column from becoming the investment;
    // that column may then become the balance.
    if (s.investmentColumn < 0 && s.withdrawalColumn < 0 && !numeric.isEmpty())
        s.investmentColumn = numeric.takeFirst();
    if (s.balanceColumn < 0 && !numeric.isEmpty())
        s.balanceColumn = numeric.takeFirst();
    // Only a headerless file gets a guessed comment column: the first column not already taken as
    // date, investment or balance.
    if (s.commentColumn < 0 && !s.header)
        for (int c = 0; c < columns && s.commentColumn < 0; ++c)
            if (c != s.dateColumn && c != s.investmentColumn && c != s.balanceColumn)
                s.commentColumn = c;

    // Runs last because it needs the header and date column just chosen; it reads the whole file
    // once more.
    s.dateForm = dateFormOf(table, s, locale, progress);
    return s;
}

ImportPlan ImportPlan::make(const CsvTable& table, const ImportSettings& s, Database& db, int accountKey,
                            const QLocale& locale, const ReadProgress& progress) {
    ImportPlan plan;
    plan.problems = table.problems;
    // Records which kinds of value the file has at all; afterReplacing and applyImport keep stored
    // values of the other kinds.
    plan.carried = {s.investmentColumn >= 0 || s.withdrawalColumn >= 0, s.balanceColumn >= 0, s.commentColumn >= 0,
                    s.checkColumn >= 0};
    const std::size_t firstRow = s.header ? 1 : 0;
    // With a header, one record means no entries. The message is added only when the table gave no
    // reason of its own.
    if (std::size_t(table.recordCount) <= firstRow) {
        if (table.problems.empty())
            plan.problems.push_back({0, s.header ? QStringLiteral("The file has a header line but no entries.")
                                                 : QStringLiteral("The file holds no entries.")});
        return plan;
    }
    if (s.dateColumn < 0) {
        plan.problems.push_back({0, QStringLiteral("No column is chosen for the date.")});
        return plan;
    }
    if (s.investmentColumn < 0 && s.withdrawalColumn < 0 && s.balanceColumn < 0) {
        plan.problems.push_back({0, QStringLiteral("No column is chosen for an investment or a balance.")});
        return plan;
    }

    // Stored entries keyed by Julian day, read once; any nonzero flag counts as checked.
    QHash<qint64, ImportRow> existing;
    db.forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, CMNT FROM RATE WHERE ACCT_KY = ?"), {accountKey},
                  [&](const SqlRow& row) {
                      ImportRow entry;
                      entry.date = QDate::fromString(row.text(0), Qt::ISODate);
                      if (!row.isNull(1))
                          entry.investment = Money::fromUnits(row.integer(1));
                      if (!row.isNull(2))
                          entry.balance = Money::fromUnits(row.integer(2));
                      entry.checked = !row.isNull(3) && row.real(3) != 0;
                      entry.comment = row.text(4);
                      existing.insert(entry.date.toJulianDay(), entry);
                  });
    const QLocale numbers = numberLocale(s.decimal);
    // Every record must be as wide as the first, header or not.
    const qsizetype width = table.firstRecords.front().fields.size();
    DaysSeen seen;
    // A text the file repeats is held once.
    QSet<QString> comments;
    // Room for every row at once: growing by doubling would hold twice the rows at the peak.
    plan.additions.reserve(std::size_t(table.recordCount) - firstRow);
    // Same header skipping as in dateFormOf.
    bool atHeader = s.header;
    // Returns why the pass stopped early, if it did; rows read before that stay in the plan.
    const QString failure = table.forEachRecord([&](const CsvRecord& record) {
        if (std::exchange(atHeader, false))
            return true;
        auto refuse = [&](const QString& reason) { plan.problems.push_back({record.line, reason}); };
        // A record of the wrong width is refused whole, without looking at its fields.
        if (record.fields.size() != width) {
            refuse(QStringLiteral("The line has %1 fields where the %2 has %3.")
                       .arg(record.fields.size())
                       .arg(s.header ? QStringLiteral("header") : QStringLiteral("first line"))
                       .arg(width));
            return true;
        }
        // An unset column (-1) and a field the record lacks both read as blank.
        auto field = [&](int column) { return column < 0 ? QString() : record.fields.value(column).trimmed(); };
        ImportRow row;
        row.line = record.line;
        const std::optional<QDate> date = readDate(field(s.dateColumn), s.dateForm, locale);
        if (!date) {
            refuse(QStringLiteral("\"%1\" is not a date of the form %2 between the years 1000 and 9999.")
                       .arg(field(s.dateColumn), ImportSettings::dateFormName(s.dateForm, locale)));
            return true;
        }
        row.date = *date;
        QStringList refusals;
        // Every bad amount of a line is collected before the line is refused, so one message names
        // them all.
        auto amount = [&](int column, const QString& what) -> std::optional<Money> {
            const TypedNumber typed = readNumber(field(column), AmountRule, numbers);
            if (typed.problem != TypedNumber::Problem::None)
                refusals << numberRefusal(QStringLiteral("%1 \"%2\"").arg(what, field(column)), typed, AmountRule, numbers);
            return typed.value;
        };
        const std::optional<Money> paidIn = amount(s.investmentColumn, QStringLiteral("The investment"));
        const std::optional<Money> paidOut = amount(s.withdrawalColumn, QStringLiteral("The withdrawal"));
        row.balance = amount(s.balanceColumn, QStringLiteral("The balance"));
        // Paid in 100 and out 30 gives 70; only 30 out gives -30; neither leaves the investment
        // empty.
        if (paidIn || paidOut)
            row.investment = paidIn.value_or(Money()) - paidOut.value_or(Money());
        // insert returns the stored equal string, so repeated comments share one copy; the leading
        // apostrophe csvTextField may add is removed here.
        row.comment = *comments.insert(fromCsvTextField(field(s.commentColumn)));
        // A check mark needs a balance on the same line.
        row.checked = row.balance && checkedText(field(s.checkColumn));
        // The checks run in this order, and a line gets only the first reason that applies.
        if (!refusals.isEmpty()) {
            refuse(refusals.join(QLatin1Char(' ')));
            return true;
        }
        if (!row.investment && !row.balance) {
            refuse(QStringLiteral("The line has neither an investment nor a balance."));
            return true;
        }
        if (row.comment.toUcs4().size() > LongestComment) {
            refuse(QStringLiteral("The comment is longer than %1 characters.").arg(LongestComment));
            return true;
        }
        // A second line for a day the file already gave is refused and names the first line; an
        // entry the database holds for that day is not a repeat.
        if (seen.contains(row.date)) {
            refuse(QStringLiteral("Line %1 has the same date; an account has one entry a day.")
                       .arg(seen.firstLine(row.date, plan)));
            return true;
        }
        // Added before the row is placed in a list, which DaysSeen::firstLine relies on.
        seen.add(row);
        // The row is pushed as a replacement first because afterReplacing works by index; when the
        // merge equals what is stored, it moves to same instead.
        if (const auto stored = existing.constFind(row.date.toJulianDay()); stored != existing.constEnd()) {
            plan.replacements.push_back(row);
            plan.stored.push_back(*stored);
            if (plan.afterReplacing(plan.replacements.size() - 1) == *stored) {
                plan.same.push_back(row);
                plan.replacements.pop_back();
                plan.stored.pop_back();
            }
        } else {
            plan.additions.push_back(row);
        }
        return true;
    }, progress);
    // A pass cut short becomes a problem of the whole file.
    if (!failure.isEmpty())
        plan.problems.push_back({0, failure});
    return plan;
}

QString ImportPlan::summary(ExistingEntries changed) const {
    // Replacements count only when they are to be written: 3 new and 2 changed give 5 entries with
    // Replace, else 3.
    const std::size_t written = additions.size() + (changed == ExistingEntries::Replace ? replacements.size() : 0);
    return QStringLiteral("%1 new, %2 same, %3 changed, %4 unreadable: %5 to write.")
        .arg(additions.size())
        .arg(same.size())
        .arg(replacements.size())
        .arg(problems.size())
        .arg(written == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(written));
}

// The file's row, with each kind of value the file does not carry taken from the stored entry; the
// check mark follows the merged balance.
ImportRow ImportPlan::afterReplacing(std::size_t replacement) const {
    const ImportRow& file = replacements.at(replacement);
    const ImportRow& old = stored.at(replacement);
    ImportRow entry = file;
    if (!carried.investment)
        entry.investment = old.investment;
    if (!carried.balance)
        entry.balance = old.balance;
    if (!carried.comment)
        entry.comment = old.comment;
    entry.checked = entry.balance && (carried.check ? file.checked : old.checked);
    return entry;
}

// The plan is taken by value so it can be freed after the writes, before solving.
int applyImport(Database& db, const ErrorLog& log, int accountKey, ImportPlan plan, ExistingEntries existing,
                const SolverWaiting& waiting) {
    auto values = [accountKey](const ImportRow& row) {
        // The flag follows the balance: -1.0 or 0.0 with one, Null without.
        const QVariant check = row.balance ? QVariant(row.checked ? -1.0 : 0.0) : QVariant(QMetaType::fromType<double>());
        return QVariantList{Money::toSql(row.investment), Money::toSql(row.balance), check, commentValue(row.comment),
                            accountKey, sqlDate(row.date)};
    };
    // Writing is the first half of the work, solving the second.
    const std::size_t toWrite =
        plan.additions.size() + (existing == ExistingEntries::Replace ? plan.replacements.size() : 0);
    int written = 0;
    // Reports every 512 rows on the first half of the scale: with 2048 to write, at 0.125, 0.25,
    // 0.375 and 0.5. written reaches 512 only when toWrite is at least that, so the division never
    // meets zero.
    const auto wrote = [&] {
        if (++written % 512 == 0 && waiting)
            waiting(0.5 * double(written) / double(toWrite));
    };
    // The snapshot and the undo record both come before any row is written.
    Snapshots::take(db, QStringLiteral("import"));
    Transaction transaction(db);
    ImportUndo::recordBefore(db, accountKey, plan, existing);
    {
        QSqlQuery insert = db.prepare(
            QStringLiteral("INSERT INTO RATE (PRNCPL, BLNCE, FLG, CMNT, ACCT_KY, DT) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const ImportRow& row : plan.additions) {
            db.run(insert, values(row));
            wrote();
        }
        // A value the file does not carry stays as stored; a balance's check
        // mark goes with the balance.
        QSqlQuery update = db.prepare(QStringLiteral(
            "UPDATE RATE SET PRNCPL = IIF(?, PRNCPL, ?), BLNCE = IIF(?, BLNCE, ?), "
            "FLG = IIF(IIF(?, BLNCE, ?) IS NULL, NULL, IIF(?, COALESCE(FLG, 0), ?)), CMNT = IIF(?, CMNT, ?), "
            "RT = NULL, RT_FLG = NULL WHERE ACCT_KY = ? AND DT = ?"));
        const ImportPlan::Carried& carried = plan.carried;
        // With any other choice, the changed entries stay as stored.
        if (existing == ExistingEntries::Replace)
            for (const ImportRow& row : plan.replacements) {
                // Each IIF takes a "not carried" flag first: set, the stored value stays; clear,
                // the file's value is written. FLG becomes Null when the resulting balance is
                // Null, else the stored flag (0 when Null) or the file's. RT and RT_FLG are
                // cleared before refreshRates runs for the account.
                const QVariant balance = Money::toSql(row.balance);
                db.run(update, {!carried.investment, Money::toSql(row.investment), !carried.balance, balance,
                                !carried.balance, balance, !carried.check, row.checked ? -1.0 : 0.0,
                                !carried.comment, commentValue(row.comment), accountKey, sqlDate(row.date)});
                wrote();
            }
    }
    plan = ImportPlan(); // the entries are in the file now; the solver needs the room
    // The solver's progress fills the second half, from 0.5 to 1.
    AccountRates(db, log, waiting ? [&waiting](double done) { waiting(0.5 + done / 2); } : SolverWaiting())
        .refreshRates(accountKey);
    // Sealed inside the same transaction, so the undo record commits with the entries.
    ImportUndo::sealAfter(db, accountKey);
    transaction.commit();
    // The count of rows inserted and updated.
    return written;
}

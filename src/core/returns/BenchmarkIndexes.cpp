/*
 * Stores named index levels in BENCHMARK_LEVEL, with dates as ISO text and levels as reals, and
 * reads such levels from a CSV table. readLevels checks each line for a date and a positive level,
 * treats a dateless first line as a heading, and caps how many problems are listed. It sorts the
 * levels by day and rejects repeated days. It returns levels only when no problem at all was
 * found.
 */
#include "BenchmarkIndexes.h"

#include "core/money/Dates.h"
#include "core/storage/Database.h"

#include <algorithm>
#include <cmath>

namespace BenchmarkIndexes {

QStringList names(Database& db) {
    QStringList found;
    db.forEachRow(QStringLiteral("SELECT DISTINCT NAME FROM BENCHMARK_LEVEL ORDER BY NAME"), {},
                  [&found](const SqlRow& row) { found << row.text(0); });
    return found;
}

std::vector<Benchmark::IndexLevel> levels(Database& db, const QString& name) {
    std::vector<Benchmark::IndexLevel> found;
    db.forEachRow(QStringLiteral("SELECT DT, LVL FROM BENCHMARK_LEVEL WHERE NAME = ? ORDER BY DT"), {name},
                  [&found](const SqlRow& row) {
                      // The ISO text is turned back into a day number.
                      found.push_back({QDate::fromString(row.text(0), Qt::ISODate).toJulianDay(), row.real(1)});
                  });
    return found;
}

void save(Database& db, const QString& name, const std::vector<Benchmark::IndexLevel>& levels) {
    // The delete and every insert go through one transaction, committed only after the last
    // insert.
    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM BENCHMARK_LEVEL WHERE NAME = ?"), {name});
    // The insert is prepared once and run for each level.
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO BENCHMARK_LEVEL (NAME, DT, LVL) VALUES (?, ?, ?)"));
    for (const Benchmark::IndexLevel& level : levels)
        db.run(insert, {name, QDate::fromJulianDay(level.day).toString(Qt::ISODate), level.level});
    transaction.commit();
}

void remove(Database& db, const QString& name) {
    db.exec(QStringLiteral("DELETE FROM BENCHMARK_LEVEL WHERE NAME = ?"), {name});
}

QString nameRefusal(const QString& name) {
    // Blankness is judged after trimming, but the length limit counts the name as given.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Give the index a name.");
    if (name.size() > LongestName)
        return QStringLiteral("An index's name can have at most %1 characters.").arg(LongestName);
    return {};
}

namespace {

std::optional<QDate> dateOf(const QString& text, const QLocale& locale) {
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    // A valid ISO date outside EarliestDate to LatestDate is refused outright, without trying the
    // locale's short form.
    if (iso.isValid())
        return iso >= EarliestDate && iso <= LatestDate ? std::optional(iso) : std::nullopt;
    return dateFromShortText(text, locale);
}

std::optional<double> levelOf(const QString& text, const QLocale& locale) {
    bool read = false;
    // The C locale is tried first, so "1234.5" reads everywhere; "1234,5" reads only through a
    // locale using a decimal comma.
    double level = QLocale::c().toDouble(text, &read);
    if (!read)
        level = locale.toDouble(text, &read);
    // Infinite, NaN, zero and negative levels are all refused.
    if (!read || !std::isfinite(level) || level <= 0)
        return std::nullopt;
    return level;
}

} // namespace

ReadLevels readLevels(const CsvTable& table, const QLocale& locale, const ReadProgress& progress) {
    ReadLevels read;
    read.problems = table.problems;
    // A file that is no text, or could not be read, says so alone.
    if (!read.problems.empty())
        return read;
    // Lines enough to see what is wrong, and how many more there are.
    constexpr std::size_t ProblemsTold = 10;
    // This counts problems beyond the first ProblemsTold, which are reported as one summary line.
    qsizetype untold = 0;
    const auto problem = [&read, &untold](int line, const QString& reason) {
        if (read.problems.size() < ProblemsTold)
            read.problems.push_back({line, reason});
        else
            ++untold;
    };
    bool first = true;
    const QString stopped = table.forEachRecord([&](const CsvRecord& record) {
        const QString dateText = record.fields.value(0).trimmed();
        const QString levelText = record.fields.value(1).trimmed();
        const std::optional<QDate> date = dateOf(dateText, locale);
        // Only the very first record can be a heading, and only if its first field is no date.
        const bool heading = first && !date;
        first = false;
        if (heading)
            return true;
        if (!date)
            problem(record.line, QStringLiteral("\"%1\" is not a date.").arg(dateText.left(40)));
        else if (const std::optional<double> level = levelOf(levelText, locale))
            read.levels.push_back({date->toJulianDay(), *level});
        else
            problem(record.line, QStringLiteral("\"%1\" is not a level above 0.").arg(levelText.left(40)));
        return true;
    }, progress);
    // A non-empty text from forEachRecord is added as a problem without a line number.
    if (!stopped.isEmpty())
        read.problems.push_back({0, stopped});
    if (untold > 0)
        read.problems.push_back({0, QStringLiteral("%1 more lines cannot be read.").arg(untold)});
    // The stable sort keeps repeated days next to each other for the check below.
    std::stable_sort(read.levels.begin(), read.levels.end(),
                     [](const Benchmark::IndexLevel& a, const Benchmark::IndexLevel& b) { return a.day < b.day; });
    // Duplicates are checked only when no other problem exists, and only the first is reported,
    // since the problem stops the loop.
    for (std::size_t i = 1; i < read.levels.size() && read.problems.empty(); ++i)
        if (read.levels[i].day == read.levels[i - 1].day)
            read.problems.push_back(
                {0, QStringLiteral("%1 has two levels.").arg(shortDateText(QDate::fromJulianDay(read.levels[i].day), locale))});
    if (read.levels.empty() && read.problems.empty())
        read.problems.push_back({0, QStringLiteral("The file has no levels.")});
    // Any problem at all leaves the result without levels.
    if (!read.problems.empty())
        read.levels.clear();
    return read;
}

} // namespace BenchmarkIndexes

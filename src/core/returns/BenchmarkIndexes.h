#pragma once

#include "Benchmark.h"
#include "core/exchange/CsvTable.h"

#include <QStringList>

class Database;

// Indexes kept in the data file to compare accounts with: a name and the
// levels read on dated days. Any account can be compared with any of them.
namespace BenchmarkIndexes {

inline constexpr int LongestName = 50;

QStringList names(Database& db);
// In order of their days; empty for a name not kept.
std::vector<Benchmark::IndexLevel> levels(Database& db, const QString& name);
// Keeps the levels under the name, in place of any kept under it before.
void save(Database& db, const QString& name, const std::vector<Benchmark::IndexLevel>& levels);
void remove(Database& db, const QString& name);

// Levels read from a table of a date and a level a line: the date in ISO
// form or the locale's short form, the level with a point or the locale's
// decimal sign, above 0. A first line that is no date is a heading. Any
// line that cannot be read is a problem, and then there are no levels.
struct ReadLevels {
    std::vector<Benchmark::IndexLevel> levels;
    std::vector<LineProblem> problems;
};
ReadLevels readLevels(const CsvTable& table, const QLocale& locale = QLocale(), const ReadProgress& progress = {});

// Why a name cannot be kept, or nothing.
QString nameRefusal(const QString& name);

} // namespace BenchmarkIndexes

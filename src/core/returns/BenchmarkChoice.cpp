/*
 * Builds a benchmark replay from the user's choice: a fixed rate when no index is named, otherwise
 * the named index's stored levels. Overflow and domain errors become a problem text. The result
 * holds either points or a problem, never both.
 */
#include "BenchmarkChoice.h"

#include "BenchmarkIndexes.h"

#include <stdexcept>

BenchmarkReplay replayBenchmark(Database& db, const std::vector<RateEntry>& entries, const BenchmarkChoice& choice,
                                const QLocale& locale) {
    BenchmarkReplay replay;
    try {
        if (choice.indexName.isEmpty()) {
            replay.name = Benchmark::atRateName(choice.yearlyRate, locale);
            replay.points = Benchmark::atRate(entries, choice.yearlyRate);
        } else {
            replay.name = QStringLiteral("in ") + choice.indexName;
            replay.points = Benchmark::alongIndex(entries, BenchmarkIndexes::levels(db, choice.indexName), locale);
        }
    } catch (const std::overflow_error&) {
        // A domain error's own message, such as a missing level, is passed on as it is.
        replay.problem = QStringLiteral("The flows grow beyond what an amount can hold.");
    } catch (const std::domain_error& why) {
        replay.problem = QString::fromStdString(why.what());
    }
    if (replay.points.empty() && replay.problem.isEmpty())
        replay.problem = QStringLiteral("No balance to compare yet.");
    // Clearing the points here means callers can rely on the problem being empty exactly when
    // points are given.
    if (!replay.problem.isEmpty())
        replay.points.clear();
    return replay;
}

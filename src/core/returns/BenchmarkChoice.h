#pragma once

#include "Benchmark.h"

class Database;

// What the user compares accounts with: a fixed yearly rate, or an index
// kept in the data file.
struct BenchmarkChoice {
    double yearlyRate = 0.05; // a fraction
    QString indexName;        // empty: the rate
};

// An account's flows replayed in the benchmark: a point at each balance and
// the benchmark's name ("at 5 %", "in World Index"), or why there are none.
struct BenchmarkReplay {
    std::vector<Benchmark::Point> points;
    QString name;
    QString problem;
};
BenchmarkReplay replayBenchmark(Database& db, const std::vector<RateEntry>& entries, const BenchmarkChoice& choice,
                                const QLocale& locale = QLocale());

// The engine's figures, printed one a line as "name value unit": a program
// of its own that loads no window library, so its peak memory is the engine's.
#include "BenchSupport.h"
#include "core/money/Dates.h"
#include "core/program/ErrorLog.h"
#include "core/program/HomePaths.h"
#include "core/program/VectorState.h"
#include "core/projection/BalanceProjection.h"
#include "core/rates/AccountRates.h"
#include "core/rates/FlowSums.h"
#include "core/rates/RateJobs.h"
#include "core/returns/Benchmark.h"
#include "core/returns/Returns.h"
#include "core/storage/DataFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Never asked anything: the data here is the benchmark's own.
class NoDialogs : public Dialogs {
public:
    Answer message(const Message& message) override { return message.defaultButton; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

// The solves a full recomputation makes: every start rate, every period.
struct Solves {
    std::vector<RateJob> jobs;
    std::vector<std::vector<qint64>> days;
    std::vector<std::vector<Money>> amounts;
};

Solves recalcSolves(const Account& a) {
    Solves s;
    const std::size_t n = a.days.size();
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < n; ++i)
        if (a.checked[i])
            boundaries.push_back(i);
    s.days.resize(boundaries.size());
    s.amounts.resize(boundaries.size());
    for (std::size_t i = 1; i < n; ++i)
        s.jobs.push_back({a.days[i], a.balances[i] - a.invested[i], std::span(a.days).first(i),
                          std::span(a.invested).first(i)});
    for (std::size_t b = 1; b < boundaries.size(); ++b) {
        const std::size_t from = boundaries[b - 1], to = boundaries[b];
        s.days[b].push_back(a.days[from]);
        s.amounts[b].push_back(a.balances[from] - a.invested[from]);
        for (std::size_t i = from; i < to; ++i) {
            s.days[b].push_back(a.days[i]);
            s.amounts[b].push_back(a.invested[i]);
        }
        s.jobs.push_back({a.days[to], a.balances[to] - a.invested[to], s.days[b], s.amounts[b]});
    }
    return s;
}

// The bare arithmetic of the same solves on one core with a kernel: as many
// evaluations of f and its slope, one exp a term, over the same amounts.
double limitMs(const Solves& s, const std::vector<RateResult>& results, FlowSumsKernel kernel) {
    QElapsedTimer timer;
    timer.start();
    double sink = 0;
    for (std::size_t j = 0; j < s.jobs.size(); ++j) {
        const RateJob& job = s.jobs[j];
        std::vector<float> t(job.days.size()), a(job.days.size()), at(job.days.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = float(double(job.endDay - job.days[i]) / 365.25);
            a[i] = float(job.amounts[i].toDouble());
            at[i] = a[i] * t[i];
        }
        for (int e = 0; e < results[j].evaluations; ++e) {
            const FlowSums sums = kernel(t, a, at, std::log1p((5.0 + e * 1e-3) / 100));
            sink += sums.sum + sums.weighted;
        }
    }
    const double ms = msSince(timer);
    if (sink == 42)
        out() << "";
    return ms;
}

// The engine's figures: solving, recomputing, appending, projecting, returns.
int reportEngine() {
    QTemporaryDir folder;
    const HomePaths paths(folder.path() + QStringLiteral("/home"), folder.path() + QStringLiteral("/config"));
    NoDialogs dialogs;
    paths.prepare();
    std::unique_ptr<Database> db = DataFile(paths, dialogs).openOrCreate();
    const ErrorLog log(paths.errorLog(), [] { return QDate::currentDate(); });
    AccountRates rates(*db, log);

    const Account big = makeAccount(10000);
    double solveMs = 0;
    {
        // The best of 15 solves with each kernel over the same 10,000 flows,
        // taken in turn so both meet the same machine (a solve is a fraction
        // of a millisecond). One solver each for all rounds, as each thread of
        // a recomputation keeps one.
        RateSolver vector(VectorKernels), scalar(ScalarKernels);
        double vectorMs = 0, scalarMs = 0;
        for (int round = 0; round < 15; ++round)
            for (auto [solver, best] : {std::pair{&vector, &vectorMs}, std::pair{&scalar, &scalarMs}}) {
                clearUpperVectorState();
                QElapsedTimer timer;
                timer.start();
                solver->calculateRate(big.days.back() + 11, big.balances.back(), big.days, big.invested);
                *best = round == 0 ? msSince(timer) : std::min(*best, msSince(timer));
            }
        solveMs = hasVectorKernels() ? vectorMs : scalarMs;
        report("solve_10000_us", solveMs * 1000, "us");
        report("solve_10000_scalar_us", scalarMs * 1000, "us");
        report("ratio_rate_kernel_vector_to_scalar", vectorMs / scalarMs, "ratio");
    }

    const int smallKey = store(*db, makeAccount(1000), QStringLiteral("Small"));
    const int bigKey = store(*db, big, QStringLiteral("Big"));
    double recalcMs = 0;
    for (const auto& [key, name] : {std::pair{smallKey, "recalc_1k_ms"}, std::pair{bigKey, "recalc_10k_ms"}}) {
        QElapsedTimer timer;
        timer.start();
        Transaction t(*db);
        rates.refreshRates(key);
        t.commit();
        recalcMs = msSince(timer);
        report(name, recalcMs, "ms");
    }
    report("peak_rss_mb", ownPeakMemoryMb(), "MB");

    {
        // Right after the recalculation, so both meet the machine in the same state.
        const Solves solves = recalcSolves(big);
        const ErrorLog nowhere(folder.path() + QStringLiteral("/bench-error.txt"), [] { return QDate(); });
        const std::vector<RateResult> results = solveAll(solves.jobs, nowhere);
        clearUpperVectorState();
        const double limit = limitMs(solves, results, scalarFlowSums);
        report("limit_10k_ms", limit, "ms");
        report("limit_10k_vector_ms", limitMs(solves, results, vectorFlowSums), "ms");
        report("ratio_recalc_to_limit", recalcMs / limit, "ratio");
    }

    {
        // The newest entry appended, against its floor: a row inserted and
        // committed in the same file, plus one bare solve over the same flows.
        std::vector<double> appends, inserts;
        for (int round = 1; round <= 5; ++round) {
            appends.push_back(appendNewest(*db, rates, big, bigKey, round));
            QElapsedTimer timer;
            timer.start();
            Transaction bare(*db);
            db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL) VALUES (?, ?, 100)"),
                     {smallKey, sqlDate(QDate::fromJulianDay(big.days.back() + 11 * round))});
            bare.commit();
            inserts.push_back(msSince(timer));
        }
        report("append_10k_ms", median(appends), "ms");
        report("append_floor_ms", median(inserts) + solveMs, "ms");
        report("ratio_append_to_floor", median(appends) / (median(inserts) + solveMs), "ratio");
    }

    {
        BalanceProjection projection;
        projection.startDate = QDate(2026, 1, 1);
        projection.years = 100;
        projection.compounding = QStringLiteral("Monthly");
        projection.ratePercent = 7;
        projection.taxPercent = 15;
        projection.interval = QStringLiteral("Every month");
        projection.regularAmount = Money::fromDouble(500);
        projection.startBalance = Money::fromDouble(10000);
        QElapsedTimer timer;
        timer.start();
        const std::size_t rows = projection.makeProjection().size();
        report("projection_100y_ms", msSince(timer), "ms");
        if (rows != 1201)
            return 1;
    }

    {
        // Every figure the account's returns show: money-weighted, time-weighted
        // over each balance's sub-period, the years, a benchmark at 5 %.
        const AccountEntries entries(*db, bigKey);
        QElapsedTimer timer;
        timer.start();
        const Returns::AccountReturns returns = Returns::of(entries.rows());
        const std::vector<Benchmark::Point> benchmark = Benchmark::atRate(entries.rows(), 0.05);
        const double returnsMs = msSince(timer);
        report("returns_10k_ms", returnsMs, "ms");
        report("ratio_returns_to_solve_10000", returnsMs / solveMs, "ratio");
        if (!returns.timeWeighted.cumulative || benchmark.empty())
            return 1;
    }

    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return reportEngine();
}

/*
 * Solves every RateJob in parallel. Threads take job indexes from a shared atomic counter, each
 * uses its own MathRoutines, and each writes only its own result slot. Failures are logged in job
 * order once every thread has finished.
 */
#include "RateJobs.h"

#include "RateText.h"
#include "app/ErrorLog.h"

#include <algorithm>
#include <atomic>
#include <thread>

std::vector<RateResult> solveAll(const std::vector<RateJob>& jobs, const ErrorLog& log) {
    std::vector<RateResult> results(jobs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        MathRoutines solver;
        // next++ is an atomic fetch-add, so each index goes to exactly one thread.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const RateJob& job = jobs[i];
            const float rate = solver.CalculateRate(job.endDay, job.endBalance, job.days, job.amounts);
            results[i] = {solverRateText(solver.RateValid, rate), solver.failures(),
                          solver.evaluations()};
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    // Destroying the jthreads joins them, so every result is written before logging.
    helpers.clear();
    for (const RateResult& r : results)
        for (const SolverFailure& f : r.failures)
            log.LogError(f.routine, 0, f.number, f.description);
    return results;
}

/*
 * Solves a list of rate jobs in parallel, one RateSolver per thread. Each thread claims the next
 * job index from a shared atomic counter and writes only its own slot of the results, so the
 * results need no lock. With a waiting callback, the calling thread only reports progress while
 * helper threads solve; without one, it solves alongside them. Failures are logged in job order
 * once every thread has been joined.
 */
#include "RateJobs.h"

#include "RateText.h"
#include "core/program/ErrorLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

std::vector<RateResult> solveAll(const std::vector<RateJob>& jobs, const ErrorLog& log,
                                 const SolverWaiting& waiting) {
    std::vector<RateResult> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> running{0};
    std::atomic<std::size_t> finished{0};
    auto work = [&] {
        RateSolver solver;
        // next++ gives each index to exactly one thread, and once it passes the end every thread's
        // loop stops.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const RateJob& job = jobs[i];
            const SolvedRate rate = solver.calculateRate(job.endDay, job.endBalance, job.days, job.amounts);
            results[i] = {solverRateText(rate), solver.failures(),
                          solver.evaluations()};
            ++finished;
        }
    };
    // There are never more threads than jobs, and at least one is assumed even if no cores are
    // reported: 3 jobs on 8 cores give 3 threads, and 0 jobs give 0.
    const std::size_t threads =
        std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    // Before the helpers: they end (and are joined) while these still exist.
    std::mutex doneMutex;
    std::condition_variable done;
    std::vector<std::jthread> helpers;
    if (waiting && !jobs.empty()) {
        // This is set before any helper starts, so the wait below cannot see 0 before the work
        // begins.
        running = threads;
        for (std::size_t t = 0; t < threads; ++t)
            helpers.emplace_back([&] {
                work();
                const std::lock_guard lock(doneMutex);
                --running;
                done.notify_one();
            });
        try {
            // Woken as soon as the last helper ends: a single quick solve waits no tick.
            std::unique_lock lock(doneMutex);
            while (!done.wait_for(lock, std::chrono::milliseconds(15), [&] { return running == 0; })) {
                lock.unlock();
                waiting(double(finished) / double(jobs.size()));
                lock.lock();
            }
            lock.unlock();
            waiting(1.0);
        } catch (...) {
            // Helpers finish the job they hold and claim no more; the jthreads are joined as
            // helpers is destroyed during unwinding.
            next = jobs.size();
            throw;
        }
    } else {
        // The calling thread is one of the workers, so only threads − 1 helpers are started.
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    // This joins every helper before the results are read.
    helpers.clear();
    for (const RateResult& r : results)
        for (const SolverFailure& f : r.failures)
            log.logError(f.routine, 0, f.number, f.description);
    return results;
}

#pragma once

#include "RateSolver.h"

#include <functional>
#include <span>
#include <vector>

class ErrorLog;

// One call of the solver: amounts on days, grown into a balance on a day.
struct RateJob {
    qint64 endDay = 0;
    Money endBalance;
    std::span<const qint64> days;
    std::span<const Money> amounts;
};

struct RateResult {
    QString text; // as the solver hands it on: seven digits or "--"
    std::vector<SolverFailure> failures;
    int evaluations = 0;
};

// What a thread waiting for the solver runs every few milliseconds, told
// the share of the work done, 0 to 1. It may throw to stop the work: the
// jobs begun are finished, no more are begun, and the exception goes on.
using SolverWaiting = std::function<void(double done)>;

// Solves independent jobs on every core; results come in job order, and the
// failures of those that end without a rate go to the log in that order.
// With `waiting`, the calling thread runs it instead of solving.
std::vector<RateResult> solveAll(const std::vector<RateJob>& jobs, const ErrorLog& log,
                                 const SolverWaiting& waiting = {});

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

// Solves independent jobs on every core; results come in job order, and the
// failures of those that end without a rate go to the log in that order.
// With `waiting`, the calling thread runs it every few milliseconds instead
// of solving.
std::vector<RateResult> solveAll(const std::vector<RateJob>& jobs, const ErrorLog& log,
                                 const std::function<void()>& waiting = {});

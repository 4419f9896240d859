/*
 * Finds a percent rate by a guarded Newton search on the sum of amounts compounded to an end day
 * minus the end balance, in single-precision inputs. calculateRate fills the per-call vectors m_a,
 * m_t and m_at, derives a starting guess, and calls newtonRoot, which evaluates through
 * rootMetrics. Every arithmetic problem goes through fail, which clears m_valid and records a
 * failure, so later steps test m_valid instead of propagating errors. When the search fails
 * without hitting the cap, rateNearestZero solves the exact equation, and a rate found there
 * replaces the failures.
 */
#include "RateSolver.h"

#include "ExactRoots.h"
#include "core/program/ErrorLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr qint64 InvalidCall = 5;
constexpr qint64 Overflow = 6;
constexpr qint64 SubscriptOutOfRange = 9;
constexpr qint64 DivisionByZero = 11;
constexpr qint64 CannotBracket = -2147220991;
constexpr qint64 NoConvergence = -2147221003;
// A rate above this is kept in the result but marked invalid, and it is not retried by the exact
// solve.
constexpr double RateCap = 1000000.0;
constexpr int MaxRounds = 100;

// The routine names that error logs have always carried.
const char* const CalculateRateName = "MathRoutines.CalculateRate";
const char* const FindRootName = "MathRoutines.FindRoot";
const char* const RootMetricsName = "MathRoutines.RootMetrics";

} // namespace

// Failures accumulate within one calculateRate; any single failure makes the rate invalid.
void RateSolver::fail(const char* routine, qint64 number, const char* description) {
    m_valid = false;
    m_failures.push_back({QString::fromLatin1(routine), number, QString::fromLatin1(description)});
}

void RateSolver::logFailures(const ErrorLog& log) const {
    for (const SolverFailure& f : m_failures)
        log.logError(f.routine, 0, f.number, f.description);
}

// The power operator: a fractional power of a negative base, a negative power
// of zero and an overflow are failures, never NaN or infinity.
bool RateSolver::power(double base, double exponent, double& result, const char* routine) {
    // For example, base −8 with exponent 1/3, or base 0 with exponent −1, fails here instead of
    // yielding NaN or infinity.
    if ((base < 0 && exponent != std::trunc(exponent)) || (base == 0 && exponent < 0)) {
        fail(routine, InvalidCall, "Invalid procedure call or argument");
        return false;
    }
    result = std::pow(base, exponent);
    if (!std::isfinite(result)) {
        fail(routine, Overflow, "Overflow");
        return false;
    }
    return true;
}

SolvedRate RateSolver::calculateRate(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                     std::span<const Money> amounts) {
    // Each call starts fresh: validity, failures and the evaluation count belong to the last call
    // only.
    m_valid = true;
    m_failures.clear();
    m_evaluations = 0;
    float result = 0;
    bool capped = false;

    // Only as many pairs as the shorter span holds are used.
    const std::size_t n = std::min(days.size(), amounts.size());
    m_b = float(endBalance.toDouble());
    m_a.resize(n);
    m_t.resize(n);
    m_at.resize(n);
    m_kernels.terms(endDay, days.first(n), amounts.first(n), m_t, m_a, m_at);

    [&] {
        if (n == 0)
            return fail(CalculateRateName, SubscriptOutOfRange, "Subscript out of range");
        const std::optional<Money> sum = m_kernels.amountSum(m_a);
        if (!sum)
            return fail(CalculateRateName, Overflow, "Overflow");
        double guess = 0;
        // With a nonzero sum, the guess is the rate that grows the sum into the balance over the
        // last entry's time, raised by 5 %: balance 110, sum 100, t 1 gives 1.1, so 10, then 10.5.
        if (*sum != Money()) {
            if (m_t[n - 1] == 0)
                return fail(CalculateRateName, DivisionByZero, "Division by zero");
            const float e = 1.0f / m_t[n - 1];
            double grown = 0;
            if (!power(double(m_b) / sum->toDouble(), e, grown, CalculateRateName))
                return;
            guess = (grown - 1) * 100;
            guess = guess * 0.05 + guess;
            if (!std::isfinite(guess))
                return fail(CalculateRateName, Overflow, "Overflow");
            // rootMetrics rejects r ≤ −100 (x ≤ 0), so the guess is moved just inside that bound.
            if (guess <= -100)
                guess = std::nextafter(-100.0, 0.0);
        } else {
            if (n < 2)
                return fail(CalculateRateName, SubscriptOutOfRange, "Subscript out of range");
            const float span = m_t[n - 2] - m_t[n - 1];
            if (span == 0)
                return fail(CalculateRateName, DivisionByZero, "Division by zero");
            if (!power(double(m_b + 1.0f), 1.0f / span, guess, CalculateRateName))
                return;
        }
        // The search is bracketed between 0 % and the guess, stopping on a step under 0.001
        // percent points.
        const double root = newtonRoot(0, guess, 0.001);
        if (!m_valid)
            return;
        if (std::fabs(root) > std::numeric_limits<float>::max())
            return fail(CalculateRateName, Overflow, "Overflow");
        result = float(root);
        // capped keeps the exact solve below from replacing a rate that was found but is too high.
        if (result > RateCap) {
            m_valid = false;
            capped = true;
        }
    }();

    // Where the reference arithmetic finds nothing, the exact equation may
    // still have a rate: then the one nearest 0.
    if (!m_valid && !capped) {
        // A rate from the exact equation clears the failures of the first search and comes back
        // flagged exact.
        if (const std::optional<double> exact = rateNearestZero(endDay, endBalance, days, amounts, &m_evaluations, m_kernels)) {
            m_failures.clear();
            m_valid = true;
            return {*exact, true, true};
        }
    }
    return {result, m_valid, false};
}

// This resets only m_valid, so its failures and evaluations add to those of the last
// calculateRate.
std::optional<double> RateSolver::findRoot(double x1, double x2, double accuracy) {
    m_valid = true;
    const double root = newtonRoot(x1, x2, accuracy);
    return m_valid ? std::optional(root) : std::nullopt;
}

// This is Newton's method kept inside a bracket [low, high] with f(low) < 0 < f(high). It falls
// back to bisection whenever a Newton step would leave the bracket or would not halve the step
// before last.
double RateSolver::newtonRoot(double x1, double x2, double accuracy) {
    double fl = 0, fh = 0, slope = 0;
    // A failed evaluation makes the rate invalid whatever follows, so the
    // search stops there.
    if (!rootMetrics(x1, fl, slope) || !rootMetrics(x2, fh, slope))
        return 0;
    if ((fl > 0 && fh > 0) || (fl < 0 && fh < 0)) {
        fail(FindRootName, CannotBracket, "Root cannot be bracketed");
        return 0;
    }
    if (fl == 0)
        return x1;
    if (fh == 0)
        return x2;
    double low = x1, high = x2;
    // fl is nonzero here, so a positive fl means x1 is the high end.
    if (fl >= 0)
        std::swap(low, high);

    double est = (x1 + x2) * 0.5;
    double dxold = std::fabs(x2 - x1);
    double dx = dxold;
    double f = 0, df = 0;
    if (!rootMetrics(est, f, df))
        return est;
    for (int round = 1; round <= MaxRounds; ++round) {
        // A positive product means est − f/df lies outside [low, high].
        const double side = ((est - high) * df - f) * ((est - low) * df - f);
        const double reach = std::fabs(dxold * df);
        if (!std::isfinite(side) || !std::isfinite(reach)) {
            fail(FindRootName, Overflow, "Overflow");
            return est;
        }
        if (side > 0 || std::fabs(2 * f) > reach) {
            dxold = dx;
            dx = 0.5 * (high - low);
            est = low + dx;
            // The bisection no longer moves in double precision, so est is as close as it gets.
            if (low == est)
                return est;
        } else {
            if (df == 0) {
                fail(FindRootName, DivisionByZero, "Division by zero");
                return est;
            }
            dxold = dx;
            dx = f / df;
            const double previous = est;
            est -= dx;
            if (previous == est)
                return est;
        }
        if (std::fabs(dx) < accuracy)
            return est;
        if (!rootMetrics(est, f, df))
            return est;
        // Whichever end has the same sign as f is replaced, keeping the root bracketed.
        if (f < 0)
            low = est;
        else
            high = est;
    }
    // After MaxRounds the last estimate is returned, but the rate is invalid.
    fail(FindRootName, NoConvergence, "Rate value could not converge within maximum iterations.");
    return est;
}

// This takes x = 1 + r/100 (r = 5 gives 1.05) and returns f as the sum from the kernels minus the
// balance. slope is the derivative per percent point: dividing by x turns x^t into x^(t−1), and
// dividing by 100 accounts for x moving by 1/100 for each point.
bool RateSolver::rootMetrics(double r, double& f, double& slope) {
    // The count includes evaluations that fail.
    ++m_evaluations;
    const double x = r / 100 + 1;
    if (x <= 0) {
        fail(RootMetricsName, InvalidCall, "Invalid procedure call or argument");
        return false;
    }
    // x^t as exp(t·ln x), one logarithm per evaluation; x^(t-1) as x^t / x.
    const auto [sum, weighted] = m_kernels.flows(m_t, m_a, m_at, std::log(x));
    const double newSlope = weighted / x / 100;
    if (!std::isfinite(sum) || !std::isfinite(newSlope)) {
        fail(RootMetricsName, Overflow, "Overflow");
        return false;
    }
    f = sum - double(m_b);
    slope = newSlope;
    return true;
}

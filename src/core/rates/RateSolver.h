#pragma once

#include "FlowSums.h"
#include "core/money/Money.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

class ErrorLog;

// One failure of the solver, as the error log records it.
struct SolverFailure {
    QString routine;
    qint64 number;
    QString description;
};

// A solved rate, in percent. An invalid one is kept for inspection only.
struct SolvedRate {
    double rate = 0; // single precision from the reference arithmetic
    // False after any failure, and when the rate exceeds 1,000,000 %.
    bool valid = false;
    // Found by solving the exact equation, where the reference arithmetic
    // found nothing: every digit counts.
    bool exact = false;
};

// Finds the yearly rate, in percent, at which dated amounts, each compounded
// from its own date to an end date, grow into the end balance. Amounts, times,
// the balance and the result are single precision, the search double.
class RateSolver {
public:
    // Other kernels for the sums only to compare them: all give the same stored rates.
    explicit RateSolver(const RateKernels& kernels = bestRateKernels()) : m_kernels(kernels) {}
    // Days are day numbers (QDate::toJulianDay) in ascending order, before the
    // end day. When the Newton search fails, the exact equation is solved and
    // its rate nearest 0 taken; only when it has none on (-100 %, 1,000,000 %],
    // or every rate solves it, does the result end invalid.
    SolvedRate calculateRate(qint64 endDay, Money endBalance, std::span<const qint64> days,
                             std::span<const Money> amounts);
    // The Newton search alone, over the amounts of the last calculateRate;
    // nullopt when it fails.
    std::optional<double> findRoot(double x1, double x2, double accuracy);
    // False on an arithmetic failure; f and slope are then left as they were.
    bool rootMetrics(double r, double& f, double& slope);

    // The failures of the last calculateRate when it ended invalid; a failure
    // the second search recovered from is no failure.
    const std::vector<SolverFailure>& failures() const { return m_failures; }
    void logFailures(const ErrorLog& log) const;
    // How many times the last calculateRate evaluated the equation.
    int evaluations() const { return m_evaluations; }

private:
    double newtonRoot(double x1, double x2, double accuracy);
    void fail(const char* routine, qint64 number, const char* description);
    bool power(double base, double exponent, double& result, const char* routine);

    RateKernels m_kernels;
    std::vector<float> m_a;  // amounts
    std::vector<float> m_t;  // years to the end date
    std::vector<float> m_at; // a·t, single precision
    float m_b = 0;           // end balance
    bool m_valid = true;
    std::vector<SolverFailure> m_failures;
    int m_evaluations = 0;
};

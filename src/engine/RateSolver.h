#pragma once

#include "platform/Money.h"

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
    float rate = 0;
    // False after any failure, and when the rate exceeds 1,000,000 %.
    bool valid = false;
};

// Finds the yearly rate, in percent, at which dated amounts, each compounded
// from its own date to an end date, grow into the end balance. Amounts, times,
// the balance and the result are single precision, the search double.
class RateSolver {
public:
    // Days are day numbers (QDate::toJulianDay) in ascending order, before the
    // end day. When the Newton search fails, the rate is searched again with a
    // bracketing method that cannot overflow; only a rate that does not exist
    // on (-100 %, 1,000,000 %] ends invalid.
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
    double scaledF(double r);
    bool bracketedRoot(double r1, double f1, double r2, double f2, double& root);
    bool robustRoot(double& root);

    std::vector<float> m_a;  // amounts
    std::vector<float> m_t;  // years to the end date
    std::vector<float> m_at; // a·t, single precision
    float m_b = 0;           // end balance
    bool m_valid = true;
    std::vector<SolverFailure> m_failures;
    int m_evaluations = 0;
};

#include "ExactRoots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double HighestRate = 1000000.0;
__extension__ using Wide = __int128;

// The equation as a sum of exponentials in u: the amounts of one day merged
// into one exact coefficient, the balance with exponent 0.
struct Equation {
    std::vector<double> exponents; // years to the end day, ascending
    std::vector<double> coefficients;
    int* evaluations = nullptr;
    ExpSumKernel sum = scalarExpSum;

    struct Value {
        double f, size; // both scaled by one positive factor
    };
    // Scaled by exp(-max t·u), so no term overflows and none of the largest underflows.
    double valueAt(double u) const {
        ++*evaluations;
        return sum(exponents, coefficients, u, std::max(exponents.front() * u, exponents.back() * u));
    }
    Value at(double u) const {
        const double top = std::max(exponents.front() * u, exponents.back() * u);
        Value v{0, 0};
        for (std::size_t k = 0; k < exponents.size(); ++k) {
            const double term = coefficients[k] * std::exp(exponents[k] * u - top);
            v.f += term;
            v.size += std::fabs(term);
        }
        return v;
    }
};

Equation equationOf(qint64 endDay, Money endBalance, std::span<const qint64> days, std::span<const Money> amounts,
                    const RateKernels& kernels) {
    // From the end day backwards, the ten-thousandths of one day summed
    // exactly, so flows that cancel leave no trace; the balance counts on the
    // end day. The days come in ascending order, so one day's are neighbours.
    Equation e;
    const std::size_t n = std::min(days.size(), amounts.size());
    e.exponents.reserve(n + 1);
    e.coefficients.reserve(n + 1);
    qint64 day = endDay;
    Wide total = -Wide(endBalance.units());
    // Days and ten-thousandths first, divided into years and amounts below in
    // one sweep each, several at a time.
    const auto close = [&] {
        if (total == 0)
            return;
        e.exponents.push_back(double(endDay - day));
        // The same double either way; the wide conversion is a slow library call.
        const bool narrow = total >= std::numeric_limits<qint64>::min() && total <= std::numeric_limits<qint64>::max();
        e.coefficients.push_back(narrow ? double(qint64(total)) : double(total));
    };
    for (std::size_t i = n; i-- > 0;) {
        if (days[i] != day) {
            close();
            day = days[i];
            total = 0;
        }
        total += amounts[i].units();
    }
    close();
    kernels.divide(e.exponents, 365.25);
    kernels.divide(e.coefficients, double(Money::Scale));
    return e;
}

int signChanges(const std::vector<double>& coefficients) {
    int changes = 0;
    for (std::size_t k = 1; k < coefficients.size(); ++k)
        changes += (coefficients[k] > 0) != (coefficients[k - 1] > 0);
    return changes;
}

// Brent's method on [a, b], where g changes sign.
template <class G> double brent(const G& g, double a, double ga, double b, double gb) {
    double c = a, gc = ga, d = b - a, e = d;
    for (int round = 0; round < 200; ++round) {
        if ((gb > 0) == (gc > 0)) {
            c = a;
            gc = ga;
            d = e = b - a;
        }
        if (std::fabs(gc) < std::fabs(gb)) {
            a = b;
            b = c;
            c = a;
            ga = gb;
            gb = gc;
            gc = ga;
        }
        // Far below a hundredth of a percent at any rate the file can hold.
        const double tol = 1e-12 * std::max(1.0, std::fabs(b));
        const double m = (c - b) / 2;
        if (std::fabs(m) <= tol || gb == 0)
            return b;
        if (std::fabs(e) >= tol && std::fabs(ga) > std::fabs(gb)) {
            double p, q;
            const double sr = gb / ga;
            if (a == c) {
                p = 2 * m * sr;
                q = 1 - sr;
            } else {
                const double qa = ga / gc, r = gb / gc;
                p = sr * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (sr - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = e = m;
            }
        } else {
            d = e = m;
        }
        a = b;
        ga = gb;
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        gb = g(b);
    }
    return b;
}

// Searching from u = 0, where g is g0, towards the bound in doubling steps:
// the zero there, or none when g keeps its sign up to the bound.
template <class G> std::optional<double> outwardZero(const G& g, double bound, double g0) {
    double near = 0, gNear = g0;
    for (double step = 1.0 / 32;; step *= 2) {
        const double far = bound > 0 ? std::min(bound, step) : std::max(bound, -step);
        const double gFar = g(far);
        if (gFar == 0)
            return far;
        if ((gFar > 0) != (gNear > 0))
            return bound > 0 ? brent(g, near, gNear, far, gFar) : brent(g, far, gFar, near, gNear);
        if (far == bound)
            return std::nullopt;
        near = far;
        gNear = gFar;
    }
}

// The zero of g on [a, b], where g changes sign once. Most rates lie near
// 0 %: the bracket is first narrowed outward from u = 0, in doubling steps.
template <class G> double zeroBetween(const G& g, double a, double ga, double b, double gb) {
    if (a < 0 && b > 0) {
        const double g0 = g(0);
        if (g0 == 0)
            return 0;
        const bool upward = (g0 > 0) != (gb > 0);
        return *outwardZero(g, upward ? b : a, g0);
    }
    return brent(g, a, ga, b, gb);
}

// The roots of e on [low, high], ascending. By the rule of signs for sums of
// exponentials there are at most as many as the coefficients change sign;
// each change is taken away by one derivative (of e times exp(-s·u), which
// has the same roots), whose roots then cut [low, high] into pieces where e
// has at most one root.
std::vector<double> rootsOf(const Equation& e, double low, double high) {
    const int changes = signChanges(e.coefficients);
    if (changes == 0)
        return {};
    const auto f = [&e](double u) { return e.valueAt(u); };
    if (changes == 1) {
        // One root on the whole axis: e tends to the sign of its first
        // coefficient below it and of its last above it.
        const double f0 = f(0);
        if (f0 == 0)
            return {0};
        const bool upward = (f0 > 0) == (e.coefficients.front() > 0);
        const std::optional<double> root = outwardZero(f, upward ? high : low, f0);
        return root ? std::vector<double>{*root} : std::vector<double>{};
    }
    std::vector<double> cuts{low};
    {
        std::size_t j = 0;
        while ((e.coefficients[j + 1] > 0) == (e.coefficients[j] > 0))
            ++j;
        const double s = e.exponents[j];
        Equation derivative;
        derivative.evaluations = e.evaluations;
        derivative.sum = e.sum;
        for (std::size_t k = 0; k < e.exponents.size(); ++k)
            if (k != j) {
                derivative.exponents.push_back(e.exponents[k]);
                derivative.coefficients.push_back(e.coefficients[k] * (e.exponents[k] - s));
            }
        for (double turn : rootsOf(derivative, low, high))
            cuts.push_back(turn);
    }
    cuts.push_back(high);
    // A turn where e only touches 0, within the rounding of its sum, is a double root.
    const auto touches = [&e](double u) {
        const Equation::Value v = e.at(u);
        return std::fabs(v.f) <= 64 * std::numeric_limits<double>::epsilon() * v.size;
    };
    std::vector<double> roots;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const double a = cuts[i - 1], b = cuts[i];
        const double fa = f(a), fb = f(b);
        if (i > 1 && touches(a) && (roots.empty() || roots.back() < a))
            roots.push_back(a);
        else if (fa != 0 && fb != 0 && (fa > 0) != (fb > 0))
            roots.push_back(zeroBetween(f, a, fa, b, fb));
    }
    return roots;
}

} // namespace

std::vector<double> ratesSolving(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                 std::span<const Money> amounts, int* evaluations, const RateKernels& kernels) {
    int counted = 0;
    Equation e = equationOf(endDay, endBalance, days, amounts, kernels);
    e.evaluations = evaluations ? evaluations : &counted;
    e.sum = kernels.exponentials;
    // No coefficient: every rate solves it; one sign only: none does.
    if (e.coefficients.empty() || e.exponents.back() == 0)
        return {};
    // Below this the longest-grown term leaves double precision; rates there all read -100.00.
    const double lowest = -700 / e.exponents.back();
    const double highest = std::log1p(HighestRate / 100);
    std::vector<double> rates;
    for (double u : rootsOf(e, lowest, highest))
        rates.push_back(100 * std::expm1(u));
    return rates;
}

std::optional<double> rateNearestZero(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                      std::span<const Money> amounts, int* evaluations,
                                      const RateKernels& kernels) {
    const std::vector<double> rates = ratesSolving(endDay, endBalance, days, amounts, evaluations, kernels);
    if (rates.empty())
        return std::nullopt;
    return *std::min_element(rates.begin(), rates.end(),
                             [](double x, double y) { return std::fabs(x) < std::fabs(y); });
}

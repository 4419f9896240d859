#include "ExactRoots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr double HighestRate = 1000000.0;
__extension__ using Wide = __int128;

// The equation as a sum of exponentials in u: the amounts of one day merged
// into one exact coefficient, the balance with exponent 0.
struct Equation {
    std::vector<double> exponents; // years to the end day, ascending
    std::vector<double> coefficients;

    struct Value {
        double f, slope, size; // all scaled by one positive factor
    };
    // Scaled by exp(-max t·u), so no term overflows and none of the largest underflows.
    Value at(double u) const {
        const double top = std::max(exponents.front() * u, exponents.back() * u);
        Value v{0, 0, 0};
        for (std::size_t k = 0; k < exponents.size(); ++k) {
            const double term = coefficients[k] * std::exp(exponents[k] * u - top);
            v.f += term;
            v.slope += term * exponents[k];
            v.size += std::fabs(term);
        }
        return v;
    }
};

Equation equationOf(qint64 endDay, Money endBalance, std::span<const qint64> days, std::span<const Money> amounts) {
    // Ten-thousandths summed exactly, so flows that cancel leave no trace.
    std::map<qint64, Wide> byDay{{endDay, -Wide(endBalance.units())}};
    for (std::size_t i = 0; i < std::min(days.size(), amounts.size()); ++i)
        byDay[days[i]] += amounts[i].units();
    Equation e;
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        if (it->second == 0)
            continue;
        e.exponents.push_back(double(endDay - it->first) / 365.25);
        e.coefficients.push_back(double(it->second) / Money::Scale);
    }
    return e;
}

// A zero of g between a and b, where g changes sign (or is 0 at an end).
template <class G> double bisect(const G& g, double a, double b) {
    double ga = g(a);
    for (int round = 0; round < 200 && a != b; ++round) {
        const double m = a + (b - a) / 2;
        if (m == a || m == b)
            break;
        const double gm = g(m);
        if (gm == 0)
            return m;
        if ((gm > 0) == (ga > 0)) {
            a = m;
            ga = gm;
        } else {
            b = m;
        }
    }
    return a + (b - a) / 2;
}

} // namespace

std::vector<double> ratesSolving(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                 std::span<const Money> amounts) {
    const Equation e = equationOf(endDay, endBalance, days, amounts);
    // No coefficient: every rate solves it; one sign only: none does.
    if (e.coefficients.empty() || e.exponents.back() == 0 ||
        std::all_of(e.coefficients.begin(), e.coefficients.end(), [&](double c) { return (c > 0) == (e.coefficients[0] > 0); }))
        return {};
    const double span = e.exponents.back();
    // Below this the longest-grown term leaves double precision; rates there all read -100.00.
    const double lowest = -700 / span;
    const double highest = std::log1p(HighestRate / 100);
    const double step = 0.1 / span;
    const auto f = [&e](double u) { return e.at(u).f; };
    const auto slope = [&e](double u) { return e.at(u).slope; };
    // A minimum or maximum that touches 0 within the rounding of the sum is a double root.
    const auto touches = [&e](double u) {
        const Equation::Value v = e.at(u);
        return std::fabs(v.f) <= 64 * std::numeric_limits<double>::epsilon() * v.size;
    };

    std::vector<double> roots;
    Equation::Value left = e.at(lowest);
    for (double a = lowest; a < highest;) {
        const double b = std::min(highest, a + step);
        const Equation::Value right = e.at(b);
        if (left.f == 0 && touches(a)) {
            roots.push_back(a);
        } else if ((left.f > 0) != (right.f > 0) && right.f != 0) {
            roots.push_back(bisect(f, a, b));
        } else if ((left.slope > 0) != (right.slope > 0) && right.slope != 0 && left.f != 0) {
            // Two roots, or one double root, may hide on either side of the turn.
            const double turn = bisect(slope, a, b);
            const double fTurn = f(turn);
            if ((fTurn > 0) != (left.f > 0) && fTurn != 0) {
                roots.push_back(bisect(f, a, turn));
                roots.push_back(bisect(f, turn, b));
            } else if (touches(turn)) {
                roots.push_back(turn);
            }
        }
        left = right;
        a = b;
    }
    if (left.f == 0 && touches(highest))
        roots.push_back(highest);
    std::vector<double> rates;
    for (double u : roots)
        rates.push_back(100 * std::expm1(u));
    return rates;
}

std::optional<double> rateNearestZero(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                      std::span<const Money> amounts) {
    const std::vector<double> rates = ratesSolving(endDay, endBalance, days, amounts);
    if (rates.empty())
        return std::nullopt;
    return *std::min_element(rates.begin(), rates.end(),
                             [](double x, double y) { return std::fabs(x) < std::fabs(y); });
}

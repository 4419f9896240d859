#include "GrowthFactor.h"

#include "core/program/VectorState.h"

#include <cmath>

namespace {

double gap(std::span<const GrowthTerm> terms, double target, double logFactor) {
    double sum = -target;
    for (const GrowthTerm& term : terms)
        sum += term.amount * std::exp(term.years * logFactor);
    return sum;
}

} // namespace

std::optional<double> growthFactor(std::span<const GrowthTerm> terms, double target) {
    clearUpperVectorState();
    // Searched on the logarithm of g, outward from 0 (g = 1) in steps that
    // grow, the nearer side first: the first change of sign brackets the root.
    const double widest = std::log(1e6);
    const double atOne = gap(terms, target, 0);
    if (atOne == 0)
        return 1.0;
    double low = 0, high = 0, gapLow = atOne, gapHigh = atOne;
    bool found = false;
    double step = 1e-4;
    for (double up = 0, down = 0, gapUp = atOne, gapDown = atOne; !found && (up < widest || -down < widest); step *= 1.5) {
        if (up < widest) {
            const double next = std::min(up + step, widest);
            const double gapNext = gap(terms, target, next);
            if ((gapNext > 0) != (gapUp > 0) || gapNext == 0) {
                low = up, high = next, gapLow = gapUp, gapHigh = gapNext, found = true;
                break;
            }
            up = next, gapUp = gapNext;
        }
        if (-down < widest) {
            const double next = std::max(down - step, -widest);
            const double gapNext = gap(terms, target, next);
            if ((gapNext > 0) != (gapDown > 0) || gapNext == 0) {
                low = next, high = down, gapLow = gapNext, gapHigh = gapDown, found = true;
                break;
            }
            down = next, gapDown = gapNext;
        }
    }
    if (!found)
        return std::nullopt;
    if (gapLow == 0)
        return std::exp(low);
    if (gapHigh == 0)
        return std::exp(high);
    // Narrowed inside the bracket, so the root found is the one it holds: by
    // false position, with the stale end's gap halved (the Illinois rule) so
    // both ends close in, and halving where that stalls. A few steps where
    // halving alone takes fifty, each a pass over every term.
    int keptSide = 0;
    for (int i = 0; i < 200 && high - low > 1e-15; ++i) {
        double middle = (low * gapHigh - high * gapLow) / (gapHigh - gapLow);
        if (!(middle > low && middle < high))
            middle = (low + high) / 2;
        const double gapMiddle = gap(terms, target, middle);
        if (gapMiddle == 0)
            return std::exp(middle);
        if ((gapMiddle > 0) == (gapLow > 0)) {
            low = middle, gapLow = gapMiddle;
            if (keptSide == 1)
                gapHigh /= 2;
            keptSide = 1;
        } else {
            high = middle, gapHigh = gapMiddle;
            if (keptSide == -1)
                gapLow /= 2;
            keptSide = -1;
        }
    }
    return std::exp((low + high) / 2);
}

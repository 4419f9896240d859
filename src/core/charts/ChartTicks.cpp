#include "ChartTicks.h"

#include "core/money/Dates.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

int monthIndex(const QDate& date) { return date.year() * 12 + date.month() - 1; }
QDate monthStart(int index) { return QDate(index / 12, index % 12 + 1, 1); }

// The months whose index is a multiple of `step` that begin in the span: the
// first and last such index, over `step`.
std::pair<int, int> monthBoundaries(qint64 fromDay, qint64 toDay, int step) {
    const QDate from = QDate::fromJulianDay(fromDay);
    return {(monthIndex(from) + (from.day() == 1 ? 0 : 1) + step - 1) / step,
            monthIndex(QDate::fromJulianDay(toDay)) / step};
}

} // namespace

std::vector<Tick> dateTicks(qint64 fromDay, qint64 toDay, const QLocale& locale, int most) {
    // A chart zoomed far out reaches past the dates an entry can have.
    fromDay = std::max(fromDay, EarliestDate.toJulianDay());
    toDay = std::min(toDay, LatestDate.toJulianDay());
    std::vector<Tick> ticks;
    if (toDay < fromDay)
        return ticks;
    const auto [firstMonth, lastMonth] = monthBoundaries(fromDay, toDay, 1);
    if (lastMonth > firstMonth) {
        // The smallest step with room for its marks; where a larger step
        // would leave none, the one before it, a mark or two too many.
        static const int monthSteps[] = {1, 3, 12, 24, 60, 120, 240, 600, 1200, 2400, 6000, 12000, 24000};
        int chosen = 1;
        for (const int step : monthSteps) {
            const auto [first, last] = monthBoundaries(fromDay, toDay, step);
            if (last < first)
                break;
            chosen = step;
            if (last - first + 1 <= most)
                break;
        }
        const auto [first, last] = monthBoundaries(fromDay, toDay, chosen);
        const QString format = chosen >= 12 ? QStringLiteral("yyyy") : QStringLiteral("MMM yyyy");
        for (int index = first; index <= last; ++index) {
            const QDate date = monthStart(index * chosen);
            ticks.push_back({double(date.toJulianDay()), locale.toString(date, format)});
        }
        return ticks;
    }
    // Fewer than two months begin in the span: days.
    qint64 step = 14;
    for (const qint64 days : {1, 2, 7})
        if ((toDay - fromDay) / days + 1 <= most) {
            step = days;
            break;
        }
    for (qint64 day = (fromDay + step - 1) / step * step; day <= toDay; day += step)
        ticks.push_back({double(day), shortDateText(QDate::fromJulianDay(day), locale)});
    return ticks;
}

ValueScale valueScale(double low, double high, const QLocale& locale, const QString& suffix, int most) {
    if (!std::isfinite(low) || !std::isfinite(high))
        low = high = 0;
    if (high < low)
        std::swap(low, high);
    // A flat line gets a span around it, so it is drawn inside the frame.
    if (high == low) {
        const double flat = std::max(std::fabs(high), 1.0) / 100;
        low -= flat;
        high += flat;
    }
    const double rough = (high - low) / std::max(1, most - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double multiple : {1.0, 2.0, 5.0})
        if (multiple * power >= rough) {
            step = multiple * power;
            break;
        }
    // A point on the frame would be half hidden: a step more beyond it, but
    // for an axis that starts at 0.
    auto first = qint64(std::floor(low / step));
    auto last = qint64(std::ceil(high / step));
    if (double(first) * step == low && low != 0)
        --first;
    if (double(last) * step == high)
        ++last;
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    ValueScale scale{double(first) * step, double(last) * step, {}};
    for (qint64 k = first; k <= last; ++k) {
        const double value = k == 0 ? 0.0 : double(k) * step;
        scale.ticks.push_back({value, locale.toString(value, 'f', decimals) + suffix});
    }
    return scale;
}

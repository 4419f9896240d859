#include "ChartTicks.h"

#include "core/money/Dates.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

int monthIndex(const QDate& date) { return date.year() * 12 + date.month() - 1; }
QDate monthStart(int index) { return QDate(index / 12, index % 12 + 1, 1); }

// The first of each month whose index is a multiple of `step`, in the span.
std::vector<QDate> monthBoundaries(qint64 fromDay, qint64 toDay, int step) {
    const QDate from = QDate::fromJulianDay(fromDay);
    int index = monthIndex(from) + (from.day() == 1 ? 0 : 1);
    index = (index + step - 1) / step * step;
    std::vector<QDate> dates;
    for (QDate date = monthStart(index); date.toJulianDay() <= toDay && date <= LatestDate;
         date = monthStart(index += step))
        dates.push_back(date);
    return dates;
}

} // namespace

std::vector<Tick> dateTicks(qint64 fromDay, qint64 toDay, const QLocale& locale, int most) {
    toDay = std::min(toDay, LatestDate.toJulianDay());
    std::vector<Tick> ticks;
    if (toDay < fromDay)
        return ticks;
    static const int monthSteps[] = {1, 3, 12, 24, 60, 120, 240, 600, 1200, 2400, 6000, 12000, 24000, 60000, 120000};
    if (monthBoundaries(fromDay, toDay, 1).size() >= 2) {
        for (const int step : monthSteps) {
            const std::vector<QDate> dates = monthBoundaries(fromDay, toDay, step);
            if (int(dates.size()) > most)
                continue;
            const QString format = step >= 12 ? QStringLiteral("yyyy") : QStringLiteral("MMM yyyy");
            for (const QDate& date : dates)
                ticks.push_back({double(date.toJulianDay()), locale.toString(date, format)});
            return ticks;
        }
    }
    for (const qint64 step : {1, 2, 7, 14}) {
        if ((toDay - fromDay) / step + 1 > most)
            continue;
        for (qint64 day = (fromDay + step - 1) / step * step; day <= toDay; day += step)
            ticks.push_back({double(day), shortDateText(QDate::fromJulianDay(day), locale)});
        return ticks;
    }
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

/*
 * Works on lines of points sorted by day: valueAt reads a line between its points, spanOf finds
 * the value range a chart frame needs, and thinnedPlaces picks the few points per bucket of days
 * that keep the drawn shape, which thinned then copies. Every lookup binary-searches by day
 * through byDay, so each line must be sorted by day.
 */
#include "ChartLine.h"

#include <algorithm>

namespace {

// With std::lower_bound this finds the first point on or after a day; searching for day + 1 finds
// the first point after it.
auto byDay = [](const ChartPoint& p, qint64 day) { return p.day < day; };

} // namespace

void ValueSpan::widen(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
}

// An empty span starts at the value itself, so the first value is both low and high.
void widen(std::optional<ValueSpan>& span, double value) {
    if (!span)
        span = ValueSpan{value, value};
    span->widen(value);
}

std::optional<double> valueAt(const ChartLine& line, qint64 day) {
    // Every point before after has a day at or before the given day, so the one just before it is
    // the latest such point.
    const auto after = std::lower_bound(line.begin(), line.end(), day + 1, byDay);
    if (after == line.begin())
        return std::nullopt;
    const ChartPoint& before = *(after - 1);
    if (before.day == day)
        return before.value;
    if (after == line.end())
        return std::nullopt;
    // Straight between the two neighbours: points (10, 100) and (20, 200) give 150 on day 15.
    return before.value + (after->value - before.value) * double(day - before.day) / double(after->day - before.day);
}

std::optional<ValueSpan> spanOf(const ChartLine& line, qint64 fromDay, qint64 toDay) {
    std::optional<ValueSpan> span;
    // The edge values count where the line crosses the frame between its points; they add nothing
    // where the line does not run.
    for (const qint64 edge : {fromDay, toDay})
        if (const std::optional<double> value = valueAt(line, edge))
            widen(span, *value);
    for (auto p = std::lower_bound(line.begin(), line.end(), fromDay, byDay); p != line.end() && p->day <= toDay; ++p)
        widen(span, p->value);
    return span;
}

std::vector<std::size_t> thinnedPlaces(const ChartLine& line, qint64 fromDay, qint64 toDay, int buckets) {
    auto first = std::lower_bound(line.begin(), line.end(), fromDay, byDay);
    auto last = std::lower_bound(first, line.end(), toDay + 1, byDay);
    if (first != line.begin())
        --first;
    if (last != line.end())
        ++last;
    std::vector<std::size_t> places;
    const auto place = [&line](ChartLine::const_iterator p) { return std::size_t(p - line.begin()); };
    // Few points, or a range of one day or less, are all kept.
    if (last - first <= 4 * buckets || toDay <= fromDay) {
        for (auto p = first; p != last; ++p)
            places.push_back(place(p));
        return places;
    }
    const double span = double(toDay - fromDay + 1) / buckets;
    for (auto from = first; from != last;) {
        // The bucket is the day's offset over the span: from day 0 to day 99 at 10 buckets the
        // span is 10, so day 37 falls in bucket 3.
        const qint64 bucket = qint64(double(from->day - fromDay) / span);
        auto to = from;
        while (to != last && qint64(double(to->day - fromDay) / span) == bucket)
            ++to;
        const auto [low, high] = std::minmax_element(from, to, [](const ChartPoint& a, const ChartPoint& b) {
            return a.value < b.value;
        });
        // Sorting by position and dropping repeats keeps the places ascending and each once; a
        // bucket of one point gives one place.
        ChartLine::const_iterator picks[] = {from, low, high, to - 1};
        std::sort(std::begin(picks), std::end(picks));
        const auto picked = std::unique(std::begin(picks), std::end(picks));
        for (auto pick = std::begin(picks); pick != picked; ++pick)
            places.push_back(place(*pick));
        from = to;
    }
    return places;
}

ChartLine thinned(const ChartLine& line, qint64 fromDay, qint64 toDay, int buckets) {
    ChartLine kept;
    for (const std::size_t place : thinnedPlaces(line, fromDay, toDay, buckets))
        kept.push_back(line[place]);
    return kept;
}

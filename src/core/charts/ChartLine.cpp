#include "ChartLine.h"

#include <algorithm>

ChartLine thinned(const ChartLine& line, qint64 fromDay, qint64 toDay, int buckets) {
    const auto byDay = [](const ChartPoint& p, qint64 day) { return p.day < day; };
    auto first = std::lower_bound(line.begin(), line.end(), fromDay, byDay);
    auto last = std::lower_bound(first, line.end(), toDay + 1, byDay);
    if (first != line.begin())
        --first;
    if (last != line.end())
        ++last;
    if (last - first <= 4 * buckets || toDay <= fromDay)
        return ChartLine(first, last);
    ChartLine kept;
    const double span = double(toDay - fromDay + 1) / buckets;
    for (auto from = first; from != last;) {
        const qint64 bucket = qint64(double(from->day - fromDay) / span);
        auto to = from;
        while (to != last && qint64(double(to->day - fromDay) / span) == bucket)
            ++to;
        const auto [low, high] = std::minmax_element(from, to, [](const ChartPoint& a, const ChartPoint& b) {
            return a.value < b.value;
        });
        ChartLine::const_iterator picks[] = {from, low, high, to - 1};
        std::sort(std::begin(picks), std::end(picks));
        const auto picked = std::unique(std::begin(picks), std::end(picks));
        for (auto pick = std::begin(picks); pick != picked; ++pick)
            kept.push_back(**pick);
        from = to;
    }
    return kept;
}

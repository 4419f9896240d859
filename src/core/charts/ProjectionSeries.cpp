#include "ProjectionSeries.h"

#include <stdexcept>

// Walks the projection rows a month apart from startDate, keeping a running sum of tax over the
// taxed rows. The first row with no balance, no investment or no tax sum ends all three lines at
// once.
ProjectionSeries ProjectionSeries::of(const std::vector<BalanceProjection::Row>& rows, const QDate& startDate) {
    ProjectionSeries series;
    std::optional<Money> taxPaid = Money();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BalanceProjection::Row& row = rows[i];
        if (row.taxed) {
            try {
                // A taxed row without a tax amount ends the sum as an overflow does.
                taxPaid = row.tax && taxPaid ? std::optional(*taxPaid + *row.tax) : std::nullopt;
            } catch (const std::overflow_error&) {
                taxPaid.reset();
            }
        }
        // The projection turns every later amount into "--" once one overflows.
        if (!row.balance || !row.investment || !taxPaid)
            break;
        const qint64 day = startDate.addMonths(int(i)).toJulianDay();
        series.balance.push_back({day, row.balance->toDouble()});
        series.investment.push_back({day, row.investment->toDouble()});
        series.tax.push_back({day, taxPaid->toDouble()});
    }
    return series;
}

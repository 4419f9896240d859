#pragma once

#include "ChartLine.h"
#include "core/projection/BalanceProjection.h"

// A projection as the projection chart draws it, a point a month from the
// start date: balance, total investment and the tax paid so far. A "--"
// ends a line.
struct ProjectionSeries {
    ChartLine balance;
    ChartLine investment;
    ChartLine tax;

    static ProjectionSeries of(const std::vector<BalanceProjection::Row>& rows, const QDate& startDate);
};

#pragma once

#include "BalanceBars.h"
#include "GrowthSeries.h"
#include "ProjectionSeries.h"

#include <QLocale>
#include <QString>

// What each chart shows, in one or two sentences, for those who hear the
// screen rather than see it.
QString growthSummary(const GrowthSeries& series, const QLocale& locale = QLocale());
QString projectionSummary(const ProjectionSeries& series, const QLocale& locale = QLocale());
QString balanceBarsSummary(const std::vector<BalanceBar>& bars, const QString& currencyCode, bool byCurrency = false,
                           const QLocale& locale = QLocale());
QString netBalanceHistorySummary(const ChartLine& line, const QString& currencyCode,
                                 const QLocale& locale = QLocale());

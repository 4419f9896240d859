#pragma once

#include "RateSolver.h"

#include <QString>

// The solver's answer as it is handed on: the single-precision rate with up
// to seven significant digits ("10.00718"), an exact one with six decimals,
// or "--" when it is not valid.
QString solverRateText(const SolvedRate& solved);

// A rate text as it is stored: "0.00" with halves away from zero and a point
// whatever the locale ("10.01", "7.20"); a rate that rounds to zero is
// "0.00", never "-0.00". "--" stays "--".
QString formatRate(const QString& rateText);

inline const QString NoRate = QStringLiteral("--");

#pragma once

#include "Money.h"

#include <QLocale>
#include <QString>

#include <optional>

// An amount in a grid or box: two decimals with the locale's separators
// ("12,345.60"); empty for no amount.
QString amountText(const std::optional<Money>& amount, const QLocale& locale = QLocale());

// Hundredths as "#,##0.00" with the locale's separators; without the leading
// zero ("###,###.00") a sum below 1 reads ".50".
QString centsText(qint64 cents, bool leadingZero = true, const QLocale& locale = QLocale());

// A stored rate text as a grid shows it, with one decimal and the locale's
// decimal point ("10.01" gives "10.0", in German "10,0"); "--" and anything
// that is not a number stay as they are.
QString rateCellText(const QString& storedRate, const QLocale& locale = QLocale());

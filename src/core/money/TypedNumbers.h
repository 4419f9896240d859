#pragma once

#include "Money.h"

#include <QLocale>
#include <QString>

#include <optional>

// Numbers as the user types them, in the user's locale: "1.234,50" in
// German, "1,234.50" in English, the group separators optional. Nothing typed
// is dropped or rounded: a number that does not fit is refused.
struct NumberRule {
    int decimals = 2;
    Money lowest;
    Money highest;
};

// Amounts of an entry or a projection: up to a trillion less a cent, so sums
// and differences of them stay far inside what an amount can hold.
inline const NumberRule AmountRule{2, Money::fromUnits(-9'999'999'999'999'900),
                                   Money::fromUnits(9'999'999'999'999'900)};

struct TypedNumber {
    enum class Problem { None, NotANumber, TooManyDecimals, OutOfRange };
    std::optional<Money> value; // nullopt for an empty box or a refused text
    Problem problem = Problem::None;
};

TypedNumber readNumber(const QString& text, const NumberRule& rule = AmountRule,
                       const QLocale& locale = QLocale());

// Why the text was refused, naming the form and the limits it must keep.
QString numberRefusal(const QString& what, const TypedNumber& typed, const NumberRule& rule = AmountRule,
                      const QLocale& locale = QLocale());

// A number as a box shows it for editing: the locale's separators and at
// least `decimals` decimals, more when the value has them ("1.234,5678").
QString numberText(Money value, int decimals, const QLocale& locale = QLocale());

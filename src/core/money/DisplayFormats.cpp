/*
 * Formats amounts and stored rate texts with the locale's separators. An amount is rounded to
 * whole hundredths of its unsigned magnitude, then written as a grouped whole part and two
 * zero-padded digits, with the sign added last.
 */
#include "DisplayFormats.h"

#include <cmath>

namespace {

// The magnitude rounded to whole hundredths, halves away from zero.
std::uint64_t hundredths(Money amount) {
    const std::int64_t units = amount.units();
    // The magnitude is unsigned, so the most negative amount has one too. There are 100 units to a
    // hundredth: 12345 units (1.2345) gives (12345 + 50) / 100 = 123.
    const std::uint64_t magnitude = units < 0 ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    return (magnitude + 50) / 100;
}

QString twoDecimals(std::uint64_t cents, bool leadingZero, const QLocale& locale) {
    const std::uint64_t whole = cents / 100;
    return (whole == 0 && !leadingZero ? QString() : locale.toString(qulonglong(whole))) + locale.decimalPoint() +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString centsText(qint64 cents, bool leadingZero, const QLocale& locale) {
    const std::uint64_t magnitude = cents < 0 ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    const QString text = twoDecimals(magnitude, leadingZero, locale);
    return cents < 0 ? locale.negativeSign() + text : text;
}

QString amountText(const std::optional<Money>& amount, const QLocale& locale) {
    if (!amount)
        return {};
    const std::uint64_t cents = hundredths(*amount);
    const QString text = twoDecimals(cents, true, locale);
    // No sign is shown for an amount that rounds to zero: -40 units (-0.0040) shows "0.00".
    return amount->units() < 0 && cents != 0 ? locale.negativeSign() + text : text;
}

QString rateCellText(const QString& storedRate, const QLocale& locale) {
    bool ok = false;
    const double value = storedRate.toDouble(&ok);
    if (!ok)
        return storedRate;
    // Halves away from zero, as the stored two-decimal text is exact.
    const double tenths = std::round(value * 10) / 10;
    // -0.04 rounds to -0.0, which is replaced by 0.0 so that no "-0.0" shows.
    return locale.toString(tenths == 0 ? 0.0 : tenths, 'f', 1);
}

#pragma once

#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <optional>

// A Currency amount: a whole number of ten-thousandths, exact in sums and
// comparisons. Stored in the file as that integer.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    // Rounds half to even at the fourth decimal; throws std::overflow_error
    // outside the range of Currency (or for a value that is not a number).
    // Here, as a rate solve makes one of each flow.
    static Money fromDouble(double value) {
        // nearbyint rounds half to even in the default rounding mode.
        const double units = std::nearbyint(value * Scale);
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (!(units >= -limit && units < limit))
            overflow();
        return Money(static_cast<std::int64_t>(units));
    }
    // Plain decimal text with a point, up to four decimals ("-1234.5").
    static std::optional<Money> parse(const QString& text);
    // The column value read from the file; nullopt for Null.
    static std::optional<Money> fromSql(const QVariant& value);
    static QVariant toSql(const std::optional<Money>& value);

    std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // Shortest plain decimal text: "104.6", "-3", "0.0001".
    QString toPlainString() const;

    friend Money operator+(Money a, Money b);
    friend Money operator-(Money a, Money b);
    friend auto operator<=>(const Money&, const Money&) = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    [[noreturn]] static void overflow();
    std::int64_t m_units = 0;
};

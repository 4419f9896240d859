/*
 * Implements Money's parsing, its SQL values, its plain text and its checked sums on the integer
 * of ten-thousandths. Text that overflows gives nullopt, while a sum or difference that overflows
 * throws std::overflow_error through overflow().
 */
#include "Money.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

void Money::overflow() { throw std::overflow_error("Overflow"); }

std::optional<Money> Money::parse(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString fraction = m.captured(3);
    // Padding the fraction to four digits makes it a count of units: "1.5" is 1 * 10000 + 5000 =
    // 15000.
    fraction = fraction.leftJustified(4, QLatin1Char('0'));
    bool ok = false;
    // A digit string beyond 64 bits fails here and is refused.
    const qint64 whole = m.captured(2).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    std::int64_t units = 0;
    if (__builtin_mul_overflow(whole, Scale, &units) ||
        __builtin_add_overflow(units, fraction.toLongLong(), &units))
        return std::nullopt;
    // units lies between 0 and 2^63 - 1 here, so its negation fits.
    return Money(m.captured(1).isEmpty() ? units : -units);
}

std::optional<Money> Money::fromSql(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    // The column holds the integer of units itself.
    return Money(value.toLongLong());
}

QVariant Money::toSql(const std::optional<Money>& value) {
    return value ? QVariant(qint64(value->m_units)) : QVariant(QMetaType::fromType<qint64>());
}

QString Money::toPlainString() const {
    const bool negative = m_units < 0;
    // Unsigned, so the most negative amount has a magnitude too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    QString text = QString::number(magnitude / Scale);
    // A zero fraction gives no point at all. Trailing zeros are dropped, so a fraction of 5000
    // gives ".5".
    if (const std::uint64_t fraction = magnitude % Scale) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

Money operator+(Money a, Money b) {
    std::int64_t r = 0;
    // Overflow throws instead of wrapping.
    if (__builtin_add_overflow(a.m_units, b.m_units, &r))
        Money::overflow();
    return Money(r);
}

Money operator-(Money a, Money b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a.m_units, b.m_units, &r))
        Money::overflow();
    return Money(r);
}

/*
 * Reads a number typed in the user's locale into Money, under a NumberRule's decimals and bounds,
 * and words the refusal when reading fails. readNumber takes off the sign, splits the text at the
 * decimal point, and checks and removes the group separators. It then hands plain digits to
 * Money::parse, so the locale's separators never reach the parser. numberText goes the other way,
 * from Money's plain text, padding the fraction to the decimals asked for.
 */
#include "TypedNumbers.h"

namespace {

// Group separators in the locale's places: 1-3 digits, then groups of three.
bool validGrouping(const QStringList& groups) {
    // "12,345,600" splits into "12", "345" and "600" and passes; "1,23" and ",123" fail.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    return true;
}

bool allDigits(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

TypedNumber readNumber(const QString& text, const NumberRule& rule, const QLocale& locale) {
    using Problem = TypedNumber::Problem;
    QString t = text.trimmed();
    // Blank text returns a default TypedNumber without any check.
    if (t.isEmpty())
        return {};
    bool negative = false;
    // Both the locale's sign and an ASCII '-' are taken.
    if (t.startsWith(locale.negativeSign()) || t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, t.startsWith(locale.negativeSign()) ? locale.negativeSign().size() : 1);
    }
    const QString point = locale.decimalPoint();
    const qsizetype at = t.indexOf(point);
    QString whole = at < 0 ? t : t.left(at);
    const QString fraction = at < 0 ? QString() : t.mid(at + point.size());
    const QString group = locale.groupSeparator();
    // In German, "1.234,5" has the whole part "1.234", which passes as groups and becomes "1234",
    // with the fraction "5".
    if (!group.isEmpty() && whole.contains(group)) {
        const QStringList groups = whole.split(group);
        if (!validGrouping(groups))
            return {std::nullopt, Problem::NotANumber};
        whole = groups.join(QString());
    }
    // A lone point has neither part and is refused; ".5" reads as 0.5.
    if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(whole) || !allDigits(fraction))
        return {std::nullopt, Problem::NotANumber};
    if (fraction.size() > rule.decimals)
        return {std::nullopt, Problem::TooManyDecimals};
    const std::optional<Money> magnitude =
        Money::parse((whole.isEmpty() ? QStringLiteral("0") : whole) +
                     (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction));
    // Digits that Money cannot hold are refused as OutOfRange.
    if (!magnitude)
        return {std::nullopt, Problem::OutOfRange};
    const Money value = negative ? Money() - *magnitude : *magnitude;
    if (value < rule.lowest || value > rule.highest)
        return {std::nullopt, Problem::OutOfRange};
    return {value, Problem::None};
}

QString numberRefusal(const QString& what, const TypedNumber& typed, const NumberRule& rule, const QLocale& locale) {
    switch (typed.problem) {
    case TypedNumber::Problem::NotANumber:
        return QStringLiteral("%1 is not a number. Type it as %2.")
            .arg(what, numberText(Money::fromUnits(12'345'600), rule.decimals, locale));
    case TypedNumber::Problem::TooManyDecimals:
        return QStringLiteral("%1 takes at most %2 decimals.").arg(what).arg(rule.decimals);
    case TypedNumber::Problem::OutOfRange:
        return QStringLiteral("%1 must lie between %2 and %3.")
            .arg(what, numberText(rule.lowest, rule.decimals, locale), numberText(rule.highest, rule.decimals, locale));
    case TypedNumber::Problem::None:
        break;
    }
    // Problem::None gives the empty text.
    return {};
}

QString numberText(Money value, int decimals, const QLocale& locale) {
    const QString plain = value.toPlainString(); // "-1234.5"
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    // leftJustified pads but does not cut, so a value with more decimals than asked keeps them
    // all.
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    // Only the whole part is grouped by the locale: with two decimals, 1234.5 gives "1,234.50".
    const QString whole = locale.toString(digits.left(dot < 0 ? digits.size() : dot).toULongLong());
    const QString text = fraction.isEmpty() ? whole : whole + locale.decimalPoint() + fraction;
    return negative ? locale.negativeSign() + text : text;
}

#include "RateText.h"

#include <cmath>

QString solverRateText(const SolvedRate& solved) {
    if (!solved.valid)
        return NoRate;
    return solved.exact ? QString::number(solved.rate, 'f', 6) : QString::number(solved.rate, 'g', 7);
}

QString formatRate(const QString& rateText) {
    bool ok = false;
    const double value = rateText.toDouble(&ok);
    if (!ok)
        return rateText;
    // The text has at most seven significant digits, so ten decimals show
    // it exactly and the rounding below is decimal, not binary.
    const QString digits = QString::number(std::fabs(value), 'f', 10);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    qint64 cents = digits.left(point).toLongLong() * 100 + digits.mid(point + 1, 2).toLongLong();
    if (digits.at(point + 3) >= QLatin1Char('5'))
        ++cents;
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    return value < 0 && cents != 0 ? QLatin1Char('-') + text : text;
}

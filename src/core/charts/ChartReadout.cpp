/*
 * Builds the crosshair text one line per reading after the date line: a rate with two decimals and
 * a percent sign, an amount through amountText.
 */
#include "ChartReadout.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <QDate>

#include <cmath>
#include <stdexcept>

QString readoutText(qint64 day, const std::vector<SeriesReading>& readings, const QLocale& locale) {
    QString text = QStringLiteral("Date: ") + shortDateText(QDate::fromJulianDay(day), locale);
    for (const SeriesReading& reading : readings) {
        QString value;
        if (reading.isRate) {
            // A rate that rounds to nothing reads "0.00", never "-0.00".
            const double shown = std::fabs(reading.value) < 0.005 ? 0.0 : reading.value;
            value = locale.toString(shown, 'f', 2) + QStringLiteral(" %");
        } else {
            try {
                // An amount Money cannot hold reads "--" instead of failing the whole readout.
                value = amountText(Money::fromDouble(reading.value), locale);
            } catch (const std::overflow_error&) {
                value = QStringLiteral("--");
            }
        }
        text += QStringLiteral("\n%1: %2").arg(reading.name, value);
    }
    return text;
}

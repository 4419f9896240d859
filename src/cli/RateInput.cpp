/*
 * Reads cash flows from text, one "date,amount" line each, and stops at the first line that cannot
 * be read.
 */
#include "RateInput.h"

#include <QRegularExpression>

QDate strictDate(const QString& text) {
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern checks only the shape of the text. A text of the right shape that names no real
    // day still gives QDate::fromString an invalid date.
    return iso.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

RateInput readCashFlows(QTextStream& in) {
    RateInput input;
    // number counts every line read, blank ones included, so an error names the line as it stands
    // in the input.
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        const QDate date =
            fields.size() == 2 ? strictDate(fields[0].trimmed()) : QDate();
        const std::optional<Money> amount =
            fields.size() == 2 ? Money::parse(fields[1]) : std::nullopt;
        // The flows read before a bad line stay in input beside the error. In the message, lines
        // longer than 80 characters are cut to 80 with an ellipsis.
        if (!date.isValid() || !amount) {
            input.error = QStringLiteral("line %1: expected \"date,amount\" with an ISO date and "
                                         "an amount of up to four decimals, found \"%2\"")
                              .arg(number)
                              .arg(line.size() > 80 ? line.left(80) + QStringLiteral("…") : line);
            return input;
        }
        input.flows.push_back({date, *amount});
    }
    return input;
}

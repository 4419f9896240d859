#include "RateInput.h"

RateInput readCashFlows(QTextStream& in) {
    RateInput input;
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        const QDate date =
            fields.size() == 2 ? QDate::fromString(fields[0].trimmed(), Qt::ISODate) : QDate();
        const std::optional<Money> amount =
            fields.size() == 2 ? Money::parse(fields[1]) : std::nullopt;
        if (!date.isValid() || !amount) {
            input.error = QStringLiteral("line %1: expected \"date,amount\" with an ISO date and "
                                         "an amount of up to four decimals, found \"%2\"")
                              .arg(number)
                              .arg(line);
            return input;
        }
        input.flows.push_back({date, *amount});
    }
    return input;
}

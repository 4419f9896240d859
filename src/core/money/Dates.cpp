/*
 * Converts dates between Qt values, the ISO text the data file stores, and the locale's short
 * form. Dates bound for SQL go out as ISO text or a Null typed as text. dateFromSql and
 * dateFromStoredBytes read that text back, the latter without making a QString for each row.
 */
#include "Dates.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Integer division rounding towards minus infinity.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::optional<QDate> dateFromText(const QString& text) {
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid())
        return date;
    // Tried only when ISO fails: month, then day, then a four-digit year. "2/31/2023" matches but
    // builds an invalid QDate, which gives nullopt.
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = mdy.match(t);
    if (m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

QVariant sqlText(const QString& value) {
    if (value.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return value.trimmed();
}

QVariant sqlDate(const QVariant& value) {
    std::optional<QDate> date;
    switch (value.typeId()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        break;
    case QMetaType::QString:
        date = dateFromText(value.toString());
        break;
    default:
        break;
    }
    if (!date || !date->isValid())
        return QVariant(QMetaType::fromType<QString>());
    return date->toString(Qt::ISODate);
}

std::optional<QDate> dateFromSql(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QDate dateFromStoredBytes(QByteArrayView iso) {
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-')
        return {};
    // Each part is read digit by digit; a non-digit makes the part -1.
    const auto number = [iso](qsizetype from, qsizetype digits) {
        int value = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            if (iso[i] < '0' || iso[i] > '9')
                return -1;
            value = value * 10 + (iso[i] - '0');
        }
        return value;
    };
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

QDate buildDate(int year, int month, int day) {
    const int monthIndex = month - 1;
    // floorDiv normalizes the month. buildDate(2023, 13, 0) gives monthIndex 12 and floorDiv 1, so
    // 2024-01-01, then addDays(-1) gives 2023-12-31. For month 0, floorDiv(-1, 12) is -1, which
    // gives December of the year before.
    const QDate first(year + floorDiv(monthIndex, 12), monthIndex - 12 * floorDiv(monthIndex, 12) + 1, 1);
    return first.addDays(qint64(day) - 1);
}

QString shortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". A format that already has "yyyy" is left as it is, because
    // replacing its "yy" would double the year.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, shortDateFormat(locale));
}

std::optional<QDate> dateFromShortText(const QString& text, const QLocale& locale) {
    const QDate date = locale.toDate(text.trimmed(), shortDateFormat(locale));
    // Dates outside the range the data file can hold are refused, as are invalid ones.
    if (!date.isValid() || date < EarliestDate || date > LatestDate)
        return std::nullopt;
    return date;
}

#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

// Trimmed text for a bound parameter; Null for the empty text. (A text of
// blanks trims to "" and stays a text.)
QVariant sqlText(const QString& value);

// A date for a bound parameter, as the ISO text the file stores
// ("2004-12-01"); Null for anything that is not a date. Accepts QDate,
// QDateTime (the time is dropped) and text in ISO or month/day/year form.
QVariant sqlDate(const QVariant& value);

// A date column read from the file; nullopt for Null.
std::optional<QDate> dateFromSql(const QVariant& value);
// A stored date read from its bytes ("2004-12-01") without making a text of
// it, for reading many rows; an invalid date for anything else.
QDate dateFromStoredBytes(QByteArrayView iso);

// The calendar date of (year, month, day) with out-of-range parts carried:
// month 13 is January of the next year, month 0 December of the year before,
// day 0 the last day of the previous month, day 32 of January 1 February.
QDate buildDate(int year, int month, int day);

// The locale's short date format with the year always in four digits, so a
// date shown and read back keeps its century.
QString shortDateFormat(const QLocale& locale = QLocale());
QString shortDateText(const QDate& date, const QLocale& locale = QLocale());

// A date typed in the short form shortDateText shows; nullopt for a partial
// or impossible date ("2/31/2023") and for a year outside 1000 to 9999,
// which the data file cannot keep.
std::optional<QDate> dateFromShortText(const QString& text, const QLocale& locale = QLocale());
inline const QDate EarliestDate(1000, 1, 1);
inline const QDate LatestDate(9999, 12, 31);
inline const QString DateRefusal = QStringLiteral("The date format is incorrect.");

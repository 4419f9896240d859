#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A line of a file that cannot be used, and why.
struct LineProblem {
    int line = 0; // 1 for the first; 0 for the file as a whole
    QString reason;
    bool operator==(const LineProblem&) const = default;
};

// One record of a delimited text file: its fields and the line it starts on
// (a quoted field may run over several lines).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// A delimited text file as read: its encoding and separator, found or given,
// every record, and every line that could not be read. Blank lines are no
// records.
struct CsvTable {
    QString encoding; // "UTF-8" or "Windows-1252"
    QChar separator;
    std::vector<CsvRecord> records;
    std::vector<LineProblem> problems;

    // Reads UTF-8 (with or without a byte-order mark), else Windows-1252;
    // the separator is the comma, semicolon or tab that splits the first
    // lines most evenly, unless given.
    static CsvTable read(const QByteArray& bytes, std::optional<QChar> separator = std::nullopt);
};

// A field as written: quoted when it holds the separator, a quote or a line break.
QString csvField(const QString& text, QChar separator = QLatin1Char(','));

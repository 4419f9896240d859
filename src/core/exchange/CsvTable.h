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
    QString encoding; // "UTF-8", "UTF-16" or "Windows-1252"
    QChar separator;
    std::vector<CsvRecord> records;
    std::vector<LineProblem> problems;

    // Reads UTF-16 and UTF-8 (with or without a byte-order mark), else
    // Windows-1252; lines end with LF, CR LF or CR alone;
    // the separator is the comma, semicolon or tab that splits the first
    // lines most evenly, unless given.
    static CsvTable read(const QByteArray& bytes, std::optional<QChar> separator = std::nullopt);
};

// The bytes of a file to import, or why it is refused: a file with NUL
// bytes in its first block that is not UTF-16 is no text, and one larger than
// LargestImportFile is refused before it fills the memory (/dev/zero ends too).
struct ImportBytes {
    QByteArray bytes;
    QString refusal; // empty when read
};
inline constexpr qint64 LargestImportFile = 64 << 20;
ImportBytes readImportBytes(class QIODevice& file);

// A field as written: quoted when it holds the separator, a quote or a line break.
QString csvField(const QString& text, QChar separator = QLatin1Char(','));
// A text cell as written: also, one that a spreadsheet would run as a formula
// (it begins with =, +, -, @, a tab or a carriage return) gets a leading
// apostrophe, inside quotes, as spreadsheets document; so does one that
// begins with an apostrophe, so that reading it back is exact.
QString csvTextField(const QString& text, QChar separator = QLatin1Char(','));
// The text of a cell csvTextField wrote.
QString fromCsvTextField(const QString& field);

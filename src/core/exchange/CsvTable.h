#pragma once

#include "TextLines.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

// A delimited text file: its encoding and separator, found or given, its
// first records, how many it has, and every line that could not be read.
// Blank lines are no records. The file is never held whole: every pass
// over its records reads it again.
class CsvTable {
public:
    static constexpr std::size_t FirstRecordsKept = 64;

    QString encoding; // "UTF-8", "UTF-16" or "Windows-1252"
    QChar separator;
    std::vector<CsvRecord> firstRecords;
    qsizetype recordCount = 0;
    std::vector<LineProblem> problems;

    // Reads UTF-16 and UTF-8 (with or without a byte-order mark), else
    // Windows-1252; the separator is the comma, semicolon or tab that splits
    // the first lines most evenly, unless given. A file that is no text, is
    // larger than LargestImportFile or cannot be read gives a table whose
    // only problem says so.
    static CsvTable open(const QString& path, std::optional<QChar> separator = std::nullopt,
                         const ReadProgress& progress = {});
    // The same, of text held in memory.
    static CsvTable read(const QByteArray& bytes, std::optional<QChar> separator = std::nullopt);

    // Every record in turn, until `each` returns false. `progress` hears how
    // far the pass has come. Returns why the file could not be read to its
    // end this time, or nothing.
    QString forEachRecord(const std::function<bool(const CsvRecord&)>& each, const ReadProgress& progress = {}) const;

private:
    enum class Text { Utf8, Windows1252, Utf16LE, Utf16BE };
    static CsvTable fromSource(std::function<std::unique_ptr<QIODevice>()> source, std::optional<QChar> separator,
                               const ReadProgress& progress);
    // One pass; with `found`, the problems of reading go there.
    QString pass(const std::function<bool(const CsvRecord&)>& each, const ReadProgress& progress,
                 std::vector<LineProblem>* found) const;

    std::function<std::unique_ptr<QIODevice>()> m_source;
    Text m_text = Text::Utf8;
};

// The bytes of a file that can only be read once (a pipe), or why it is
// refused: a file with NUL bytes in its first block that is not UTF-16 is no
// text, and one larger than LargestImportFile is refused before it fills the
// memory (/dev/zero ends too).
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

/*
 * Reads a delimited text file into records for import, and writes fields back in the same form.
 * open and read wrap the input in a source that can be opened again. fromSource makes a first pass
 * over its lines to settle the encoding, reject binary input and sample the first lines for the
 * separator. A second pass through pass then parses records, keeping the first few, the count and
 * the problems. forEachRecord later runs pass again with the stored source, encoding and
 * separator, so the records are never all held at once. The export helpers quote fields only when
 * needed and guard text that starts like a spreadsheet formula.
 */
#include "CsvTable.h"

#include "Windows1252.h"

#include <QBuffer>
#include <QFile>
#include <QUtf8StringView>

#include <algorithm>

namespace {

const QChar Quote = QLatin1Char('"');
const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int SeparatorSampleLines = 20;

bool isUtf8(const QByteArray& line) { return QUtf8StringView(line.constData(), line.size()).isValidUtf8(); }

// A line of plain ASCII says nothing about the encoding; only lines with a byte of 0x80 or more
// are tested.
bool hasMultibyte(const QByteArray& line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return quint8(c) >= 0x80; });
}

// The separator that gives the first lines the same number of fields, more than one.
QChar guessSeparator(const QStringList& lines) {
    // Comma is the answer when no candidate appears on the first non-blank line.
    QChar best = QLatin1Char(',');
    int bestScore = 0;
    for (QChar candidate : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        QList<int> counts;
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            int count = 0;
            bool quoted = false;
            // Quotes toggle a flag, so separators inside a quoted field are not counted.
            for (QChar c : line) {
                if (c == Quote)
                    quoted = !quoted;
                else if (c == candidate && !quoted)
                    ++count;
            }
            counts << count;
        }
        // A candidate absent from the first non-blank line is skipped.
        if (counts.isEmpty() || counts.first() == 0)
            continue;
        const int same = int(std::count(counts.begin(), counts.end(), counts.first()));
        // Agreement with the first line outweighs the count. For "a;b;c" and "d;e;f" the semicolon
        // scores 2 × 1000 + 2 = 2002, while the comma is skipped. The strict > keeps the earlier
        // candidate on a tie.
        const int score = same * 1000 + counts.first();
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

// Progress of one of two passes as a share of both.
ReadProgress half(const ReadProgress& progress, int which) {
    if (!progress)
        return {};
    // With which 0 the pass fills 0 to 0.5, and with which 1 it fills 0.5 to 1. For example, done
    // 0.4 in the second pass reports 0.7.
    return [progress, which](double done) { progress((which + done) / 2); };
}

// Bytes in memory, read again for each pass.
std::function<std::unique_ptr<QIODevice>()> heldBytes(const QByteArray& bytes) {
    // The bytes are captured by value, so each call gives a fresh buffer read from the start.
    return [bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
}

QString notText() { return QStringLiteral("The file is not text: this line holds a NUL byte."); }

} // namespace

CsvTable CsvTable::open(const QString& path, std::optional<QChar> separator, const ReadProgress& progress) {
    CsvTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.problems.push_back({0, QStringLiteral("The file cannot be read: %1").arg(file.errorString())});
        return table;
    }
    // A pipe is read once, within the bound.
    if (file.isSequential()) {
        // A pipe cannot be opened a second time, so its bytes are read once, bounded by
        // readImportBytes, and kept in memory.
        const ImportBytes read = readImportBytes(file);
        if (!read.refusal.isEmpty()) {
            table.problems.push_back({0, read.refusal});
            return table;
        }
        return fromSource(heldBytes(read.bytes), separator, progress);
    }
    // A regular file is checked by size before anything is read, and it is reopened by path for
    // each pass. LargestImportFile >> 20 turns bytes into MB.
    if (file.size() > LargestImportFile) {
        table.problems.push_back({0, QStringLiteral("The file is larger than %1 MB. Split it into parts of a few years each.")
                                         .arg(LargestImportFile >> 20)});
        return table;
    }
    return fromSource(
        [path] {
            auto again = std::make_unique<QFile>(path);
            again->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(again));
        },
        separator, progress);
}

CsvTable CsvTable::read(const QByteArray& bytes, std::optional<QChar> separator) {
    // Bytes already in memory take no progress callback.
    return fromSource(heldBytes(bytes), separator, {});
}

// A first pass over the bytes names the encoding: UTF-8 unless some line is
// not and none is, then Windows-1252. A file in UTF-8 where some lines are
// not (an editor saved it in two encodings) keeps UTF-8, and those lines are
// reported: guessing them could change what they say.
CsvTable CsvTable::fromSource(std::function<std::unique_ptr<QIODevice>()> source, std::optional<QChar> separator,
                              const ReadProgress& progress) {
    CsvTable table;
    table.m_source = std::move(source);
    const std::unique_ptr<QIODevice> device = table.m_source();
    // peek leaves the bytes in the device, so TextLines still reads from the first byte.
    const std::optional<QStringConverter::Encoding> utf16 = utf16Of(device->peek(4096));
    TextLines lines(*device, utf16, half(progress, 0));
    QList<QByteArray> firstLines;
    bool byteOrderMark = false, someNotUtf8 = false, someUtf8 = false;
    TextLines::Line line;
    while (lines.next(line)) {
        // The first line holding a NUL ends the read, reported with that line's number. No
        // separator or records are set.
        if (line.bytes.contains('\0')) {
            table.problems.push_back({line.number, notText()});
            return table;
        }
        // A byte order mark is stripped from the sample and forces UTF-8 below.
        if (line.number == 1 && line.bytes.startsWith(ByteOrderMark)) {
            byteOrderMark = true;
            line.bytes.remove(0, ByteOrderMark.size());
        }
        // At most SeparatorSampleLines raw lines are kept. They are decoded only once the encoding
        // is known.
        if (firstLines.size() < SeparatorSampleLines && !line.tooLong)
            firstLines << line.bytes;
        if (!utf16 && hasMultibyte(line.bytes))
            (isUtf8(line.bytes) ? someUtf8 : someNotUtf8) = true;
    }
    if (!lines.failure().isEmpty()) {
        table.problems.push_back({0, lines.failure()});
        return table;
    }
    if (utf16) {
        table.m_text = *utf16 == QStringConverter::Utf16LE ? Text::Utf16LE : Text::Utf16BE;
        table.encoding = QStringLiteral("UTF-16");
    } else if (!byteOrderMark && someNotUtf8 && !someUtf8) {
        table.m_text = Text::Windows1252;
        table.encoding = QStringLiteral("Windows-1252");
    } else {
        table.encoding = QStringLiteral("UTF-8");
    }
    QStringList sample;
    for (const QByteArray& first : firstLines)
        sample << (table.m_text == Text::Windows1252 ? fromWindows1252(first) : QString::fromUtf8(first));
    // A separator given by the caller wins over the guess.
    table.separator = separator.value_or(guessSeparator(sample));
    table.pass(
        [&table](const CsvRecord& record) {
            if (table.firstRecords.size() < FirstRecordsKept)
                table.firstRecords.push_back(record);
            ++table.recordCount;
            return true;
        },
        half(progress, 1), &table.problems);
    return table;
}

QString CsvTable::forEachRecord(const std::function<bool(const CsvRecord&)>& each, const ReadProgress& progress) const {
    // No problems are collected here; only a read failure is returned.
    return pass(each, progress, nullptr);
}

QString CsvTable::pass(const std::function<bool(const CsvRecord&)>& each, const ReadProgress& progress,
                       std::vector<LineProblem>* found) const {
    // A table whose open failed has no source and yields no records.
    if (!m_source)
        return QString();
    auto report = [found](int line, const QString& reason) {
        if (found)
            found->push_back({line, reason});
    };
    const std::unique_ptr<QIODevice> device = m_source();
    const std::optional<QStringConverter::Encoding> utf16 =
        m_text == Text::Utf16LE   ? std::optional(QStringConverter::Utf16LE)
        : m_text == Text::Utf16BE ? std::optional(QStringConverter::Utf16BE)
                                  : std::nullopt;
    // Each pass opens a new device and decodes by m_text, which the first pass fixed.
    TextLines lines(*device, utf16, progress);

    CsvRecord record;
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the field began with a quote
    bool blank = true;      // nothing on this record yet
    int quoteLine = 0;
    qsizetype recordLength = 0;
    // A record's line starts as the line after the last record. Below it moves to the line where
    // the record's first content appears.
    auto startRecord = [&](int line) {
        record = CsvRecord{line, {}};
        field.clear();
        blank = true;
        wasQuoted = false;
        recordLength = 0;
    };
    auto neverEnds = [&] { report(quoteLine, QStringLiteral("A quoted field that begins on this line never ends.")); };
    TextLines::Line line;
    startRecord(1);
    while (lines.next(line)) {
        if (line.tooLong) {
            // An over-long line inside a quoted field means the field never closed. It is reported
            // at the line where the field opened, and the pass stops.
            if (quoted) {
                neverEnds();
                return QString();
            }
            report(line.number,
                   QStringLiteral("The line is longer than %1 KB; no entry is that long.").arg(LongestLine / 1024));
            // Otherwise the line is reported and skipped, and the next record starts after it.
            startRecord(line.number + 1);
            continue;
        }
        if (line.number == 1 && line.bytes.startsWith(ByteOrderMark))
            line.bytes.remove(0, ByteOrderMark.size());
        QString text;
        if (m_text == Text::Windows1252) {
            text = fromWindows1252(line.bytes);
        } else if (isUtf8(line.bytes)) {
            text = QString::fromUtf8(line.bytes);
        } else {
            // The line's text stays empty, so it adds no characters. It is reported rather than
            // guessed.
            report(line.number, QStringLiteral("The line is not in UTF-8 like the rest of the file."));
        }
        // Blank lines before a record do not move its line number. A record continued inside
        // quotes keeps the line where it began.
        if (blank && !quoted)
            record.line = line.number;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted) {
                // Inside quotes, a doubled quote gives one quote and a single quote closes the
                // field. Characters after the closing quote, up to the separator, join the same
                // field, so "ab"c gives abc.
                if (c == Quote && i + 1 < text.size() && text[i + 1] == Quote) {
                    field += Quote;
                    ++i;
                } else if (c == Quote) {
                    quoted = false;
                } else {
                    field += c;
                }
                continue;
            }
            // A quote opens only at the very start of a field. In a"b, or in "a" after a blank,
            // the quotes stay as text.
            if (c == Quote && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
                quoteLine = line.number;
                blank = false;
            } else if (c == separator) {
                record.fields << field;
                field.clear();
                wasQuoted = false;
                blank = false;
            } else {
                field += c;
                // Blanks alone do not make a record non-blank.
                if (!c.isSpace())
                    blank = false;
            }
        }
        // The length counts every line of the record plus one for each line end, so a quoted field
        // spanning several lines is bounded by LongestLine in total.
        recordLength += text.size() + 1;
        if (quoted) {
            // A quoted field goes on over the line end, within what a line may hold.
            if (recordLength > LongestLine) {
                neverEnds();
                return QString();
            }
            // Lines inside a quoted field are joined with a newline.
            field += QLatin1Char('\n');
            continue;
        }
        // The last field is kept when the record has content, so "a," gives "a" and an empty
        // field. A line of only blanks gives no record.
        if (!blank || !field.trimmed().isEmpty()) {
            blank = false;
            record.fields << field;
        }
        // When each returns false, the pass stops at once and returns no error.
        if (!blank && !each(record))
            return QString();
        startRecord(line.number + 1);
    }
    if (!lines.failure().isEmpty()) {
        report(0, lines.failure());
        return lines.failure();
    }
    // A file that ends inside quotes is reported, and the unfinished record is not passed to each.
    if (quoted)
        neverEnds();
    return QString();
}

ImportBytes readImportBytes(QIODevice& file) {
    ImportBytes read;
    // Blocks of 1 MiB are read until the device returns 0. Memory stays bounded by
    // LargestImportFile plus one block.
    constexpr qint64 block = 1 << 20;
    while (true) {
        QByteArray chunk(block, Qt::Uninitialized);
        const qint64 got = file.read(chunk.data(), block);
        if (got < 0) {
            read.refusal = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
            break;
        }
        if (got == 0)
            break;
        chunk.truncate(got);
        // Only the first block is tested for NUL bytes, and not when utf16Of names a UTF-16
        // encoding, whose text holds NUL bytes.
        if (read.bytes.isEmpty() && chunk.contains('\0') && !utf16Of(chunk)) {
            read.refusal = QStringLiteral("The file is not text: it holds NUL bytes.");
            break;
        }
        read.bytes += chunk;
        if (read.bytes.size() > LargestImportFile) {
            read.refusal = QStringLiteral("The file is larger than %1 MB. Split it into parts of a few years each.")
                               .arg(LargestImportFile >> 20);
            break;
        }
    }
    // After a refusal no partial bytes are returned.
    if (!read.refusal.isEmpty())
        read.bytes.clear();
    return read;
}

bool startsLikeAFormula(const QString& text) {
    // These first characters can make a spreadsheet read a cell as a formula. The apostrophe is
    // among them so that guarded text can be told apart when it is read back.
    static const QString starts = QStringLiteral("=+-@\t\r'");
    return !text.isEmpty() && starts.contains(text.front());
}

QString csvTextField(const QString& text, QChar separator) {
    if (!startsLikeAFormula(text))
        return csvField(text, separator);
    // Guarded text gets an apostrophe in front and is always quoted: =1+2 becomes "'=1+2", and 'x
    // becomes "''x".
    QString quoted = QLatin1Char('\'') + text;
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

QString fromCsvTextField(const QString& field) {
    // An apostrophe is removed only when a formula-like start follows it. So ''x reads back as 'x,
    // while a field 'hello stays as it is.
    return field.startsWith(QLatin1Char('\'')) && startsLikeAFormula(field.mid(1)) ? field.mid(1) : field;
}

QString csvField(const QString& text, QChar separator) {
    // Text is left bare unless it holds the separator, a quote or a line end. For example, a"b
    // becomes "a""b".
    if (!text.contains(separator) && !text.contains(Quote) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

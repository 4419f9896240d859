#include "CsvTable.h"

#include "Windows1252.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QChar Quote = QLatin1Char('"');
const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Valid UTF-8 reads back as the same bytes; anything else comes back replaced.
bool isUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

bool hasMultibyte(const QByteArray& line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return quint8(c) >= 0x80; });
}

// The text of the file, line by line in its encoding. A file in UTF-8 where
// some lines are not (an editor saved it in two encodings) keeps UTF-8, and
// those lines are reported: guessing them could change what they say.
QString decode(const QByteArray& bytes, CsvTable& table) {
    if (bytes.startsWith(ByteOrderMark) || isUtf8(bytes)) {
        table.encoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(bytes.startsWith(ByteOrderMark) ? bytes.mid(ByteOrderMark.size()) : bytes);
    }
    const QList<QByteArray> lines = bytes.split('\n');
    const bool someUtf8 = std::any_of(lines.begin(), lines.end(),
                                      [](const QByteArray& l) { return hasMultibyte(l) && isUtf8(l); });
    if (!someUtf8) {
        table.encoding = QStringLiteral("Windows-1252");
        return fromWindows1252(bytes);
    }
    table.encoding = QStringLiteral("UTF-8");
    QStringList text;
    for (int i = 0; i < lines.size(); ++i) {
        if (isUtf8(lines[i])) {
            text << QString::fromUtf8(lines[i]);
        } else {
            table.problems.push_back({i + 1, QStringLiteral("The line is not in UTF-8 like the rest of the file.")});
            text << QString();
        }
    }
    return text.join(QLatin1Char('\n'));
}

// The separator that gives the first lines the same number of fields, more than one.
QChar guessSeparator(const QString& text) {
    const QStringList lines = text.left(64 * 1024).split(QLatin1Char('\n')).mid(0, 20);
    QChar best = QLatin1Char(',');
    int bestScore = 0;
    for (QChar candidate : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        QList<int> counts;
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            int count = 0;
            bool quoted = false;
            for (QChar c : line) {
                if (c == Quote)
                    quoted = !quoted;
                else if (c == candidate && !quoted)
                    ++count;
            }
            counts << count;
        }
        if (counts.isEmpty() || counts.first() == 0)
            continue;
        const int same = int(std::count(counts.begin(), counts.end(), counts.first()));
        const int score = same * 1000 + counts.first();
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

} // namespace

// UTF-16 by its byte-order mark, or by the zero high bytes of mostly Latin text.
std::optional<QStringConverter::Encoding> utf16Of(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    const qsizetype sampled = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (sampled < 4)
        return std::nullopt;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < sampled; i += 2) {
        evenZeros += bytes[i] == '\0';
        oddZeros += bytes[i + 1] == '\0';
    }
    const qsizetype pairs = sampled / 2;
    if (oddZeros * 10 > pairs * 9 && evenZeros * 10 < pairs)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 > pairs * 9 && oddZeros * 10 < pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

CsvTable CsvTable::read(const QByteArray& raw, std::optional<QChar> separator) {
    CsvTable table;
    QByteArray bytes = raw;
    const std::optional<QStringConverter::Encoding> utf16 = utf16Of(raw);
    if (utf16) {
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(raw);
        if (decoder.hasError()) {
            table.problems.push_back({0, QStringLiteral("The file is UTF-16 text that cannot be read; save it as UTF-8.")});
            return table;
        }
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        bytes = text.toUtf8();
    }
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        table.problems.push_back({int(bytes.left(nul).count('\n')) + 1,
                                  QStringLiteral("The file is not text: this line holds a NUL byte.")});
        return table;
    }
    QString text = decode(bytes, table);
    if (utf16)
        table.encoding = QStringLiteral("UTF-16");
    // Old Mac files end their lines with a carriage return alone.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    table.separator = separator.value_or(guessSeparator(text));

    int line = 1;
    CsvRecord record{line, {}};
    QString field;
    bool quoted = false;     // inside quotes
    bool wasQuoted = false;  // the field began with a quote
    bool blank = true;       // nothing on this record yet
    int quoteLine = 0;
    auto endRecord = [&] {
        if (!blank)
            table.records.push_back(std::move(record));
        record = CsvRecord{line, {}};
        blank = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == Quote && i + 1 < text.size() && text[i + 1] == Quote) {
                field += Quote;
                ++i;
            } else if (c == Quote) {
                quoted = false;
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == Quote && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = line;
            blank = false;
        } else if (c == table.separator) {
            record.fields << field;
            field.clear();
            wasQuoted = false;
            blank = false;
        } else if (c == QLatin1Char('\n')) {
            if (!blank || !field.trimmed().isEmpty()) {
                blank = false;
                record.fields << field;
            }
            field.clear();
            wasQuoted = false;
            ++line;
            endRecord();
        } else if (c != QLatin1Char('\r')) {
            field += c;
            if (!c.isSpace())
                blank = false;
        }
    }
    if (quoted) {
        table.problems.push_back({quoteLine, QStringLiteral("A quoted field that begins on this line never ends.")});
        return table;
    }
    if (!blank || !field.trimmed().isEmpty()) {
        blank = false;
        record.fields << field;
    }
    endRecord();
    return table;
}

ImportBytes readImportBytes(QIODevice& file) {
    ImportBytes read;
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
    if (!read.refusal.isEmpty())
        read.bytes.clear();
    return read;
}

bool startsLikeAFormula(const QString& text) {
    static const QString starts = QStringLiteral("=+-@\t\r'");
    return !text.isEmpty() && starts.contains(text.front());
}

QString csvTextField(const QString& text, QChar separator) {
    if (!startsLikeAFormula(text))
        return csvField(text, separator);
    QString quoted = QLatin1Char('\'') + text;
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

QString fromCsvTextField(const QString& field) {
    return field.startsWith(QLatin1Char('\'')) && startsLikeAFormula(field.mid(1)) ? field.mid(1) : field;
}

QString csvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(Quote) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

#include "CsvTable.h"

#include "Windows1252.h"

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

CsvTable CsvTable::read(const QByteArray& bytes, std::optional<QChar> separator) {
    CsvTable table;
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        table.problems.push_back({int(bytes.left(nul).count('\n')) + 1,
                                  QStringLiteral("The file is not text: this line holds a NUL byte.")});
        return table;
    }
    const QString text = decode(bytes, table);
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

QString csvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(Quote) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

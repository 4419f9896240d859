/*
 * Splits a device's bytes into lines while holding no more than a block plus the current line.
 * fill() drops the part of the buffer already returned and appends the next block, decoding it
 * from UTF-16 to UTF-8 first when a decoder was set. next() searches the buffer from m_start for
 * LF or CR, calling fill() whenever no line end is in sight yet. utf16Of picks the decoder from a
 * file's first bytes, for the caller to pass to the constructor. A read or decode failure sets
 * m_atEnd and leaves its reason in m_failure, so next() stops.
 */
#include "TextLines.h"

#include <QIODevice>

#include <algorithm>

namespace {

// One megabyte is read per fill; with LongestLine, this bounds how much the buffer ever holds.
constexpr qint64 Block = 1 << 20;

} // namespace

std::optional<QStringConverter::Encoding> utf16Of(const QByteArray& start) {
    if (start.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (start.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    // At most 4096 bytes are sampled, rounded down to an even count so that start[i + 1] in the
    // loop stays inside; fewer than two pairs is too little to judge.
    const qsizetype sampled = std::min<qsizetype>(start.size(), 4096) & ~qsizetype(1);
    if (sampled < 4)
        return std::nullopt;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < sampled; i += 2) {
        evenZeros += start[i] == '\0';
        oddZeros += start[i + 1] == '\0';
    }
    const qsizetype pairs = sampled / 2;
    // Little-endian when over 90% of the odd bytes are zero and under 10% of the even ones are:
    // 100 pairs of ASCII text as "A\0" give oddZeros 100 > 90 and evenZeros 0 < 10. Big-endian is
    // the mirror case.
    if (oddZeros * 10 > pairs * 9 && evenZeros * 10 < pairs)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 > pairs * 9 && oddZeros * 10 < pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

TextLines::TextLines(QIODevice& device, std::optional<QStringConverter::Encoding> utf16, ReadProgress progress)
    : m_device(device), m_progress(std::move(progress)) {
    // Without an encoding, fill() passes the bytes through untouched.
    if (utf16)
        m_decoder.emplace(*utf16, QStringConverter::Flag::Stateless);
}

// Returns false only on a read or decode failure, and then also sets m_atEnd. A read of 0 bytes
// marks the end but still returns true, so next() can hand out the last unterminated line.
bool TextLines::fill() {
    m_buffer.remove(0, m_start);
    m_start = 0;
    QByteArray block(Block, Qt::Uninitialized);
    const qint64 got = m_device.read(block.data(), Block);
    if (got < 0) {
        m_failure = QStringLiteral("The file cannot be read: %1").arg(m_device.errorString());
        m_atEnd = true;
        return false;
    }
    block.truncate(got);
    if (got == 0)
        m_atEnd = true;
    if (!m_decoder) {
        m_buffer += block;
    } else {
        // The position equals the bytes just read only after the first read from position 0, so a
        // byte-order mark is stripped once, from the file's first character.
        const bool first = m_device.pos() == got;
        QString text = m_decoder->decode(block);
        if (m_decoder->hasError()) {
            m_failure = QStringLiteral("The file is UTF-16 text that cannot be read; save it as UTF-8.");
            m_atEnd = true;
            return false;
        }
        if (first && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        m_buffer += text.toUtf8();
    }
    // Skipped for a device of unknown size; if the callback throws, the exception leaves through
    // next().
    if (m_progress && m_device.size() > 0)
        m_progress(double(m_device.pos()) / double(m_device.size()));
    return true;
}

bool TextLines::next(Line& line) {
    // The number is set even when false is returned.
    line = Line{{}, m_number + 1, false};
    qsizetype scanned = 0; // from the line's start, how far no line end was found
    while (true) {
        const char* begin = m_buffer.constData() + m_start;
        const char* stop = m_buffer.constData() + m_buffer.size();
        // The search resumes after the part already scanned, so a long line is not searched again
        // after each fill.
        const char* end = std::find_if(begin + scanned, stop, [](char c) { return c == '\n' || c == '\r'; });
        if (end != stop) {
            // A CR at the end of the block may be the first half of CR LF.
            if (*end == '\r' && end + 1 == stop && !m_atEnd) {
                // The CR is left unscanned, so the search finds it again once the next block shows
                // whether an LF follows.
                scanned = end - begin;
                if (!fill())
                    return false;
                continue;
            }
            // tooLong may already be set by earlier blocks of this line, and then its bytes stay
            // empty.
            line.tooLong = line.tooLong || end - begin > LongestLine;
            if (!line.tooLong)
                line.bytes = QByteArray(begin, end - begin);
            const char* after = end + 1;
            if (*end == '\r' && after != stop && *after == '\n')
                ++after;
            m_start = after - m_buffer.constData();
            ++m_number;
            return true;
        }
        // A line with no end yet that has passed LongestLine is marked, and its bytes are dropped
        // by moving m_start to the buffer's end. The search goes on until the end is found, so the
        // buffer never grows past a block plus LongestLine.
        if (stop - begin > LongestLine) {
            line.tooLong = true;
            m_start = m_buffer.size();
        }
        scanned = m_buffer.size() - m_start;
        if (m_atEnd) {
            // An empty tail is no line: a file ending "abc\n" gives one line, not two. The
            // exception is the rest of an overlong line whose bytes were already dropped.
            if (scanned == 0 && !line.tooLong)
                return false;
            line.tooLong = line.tooLong || scanned > LongestLine;
            line.bytes = line.tooLong ? QByteArray() : m_buffer.mid(m_start);
            m_start = m_buffer.size();
            ++m_number;
            return true;
        }
        if (!fill())
            return false;
    }
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <functional>
#include <optional>

class QIODevice;

// A line longer than this is no entry: it is passed over, never held.
inline constexpr qsizetype LongestLine = 64 * 1024;

// How far a pass over a file has come, 0 to 1. It may throw to stop the pass.
using ReadProgress = std::function<void(double done)>;

// The lines of a text file, read a block at a time so that no more than a
// line and a block is ever held. Lines end with LF, CR LF or CR alone.
// UTF-16 comes out as UTF-8; other text comes out as the file has it.
class TextLines {
public:
    struct Line {
        QByteArray bytes; // without its end; empty for a line too long
        int number = 0;   // 1 for the first
        bool tooLong = false;
    };

    TextLines(QIODevice& device, std::optional<QStringConverter::Encoding> utf16, ReadProgress progress = {});

    // The next line; false at the end of the file or when it cannot be read on.
    bool next(Line& line);
    // Why reading stopped before the end, in words; empty when it did not.
    QString failure() const { return m_failure; }

private:
    bool fill();

    QIODevice& m_device;
    std::optional<QStringDecoder> m_decoder;
    ReadProgress m_progress;
    QByteArray m_buffer;
    qsizetype m_start = 0; // where the next line begins in the buffer
    bool m_atEnd = false;
    int m_number = 0;
    QString m_failure;
};

// UTF-16 by its byte-order mark, or by the zero high bytes of mostly Latin
// text in the first bytes.
std::optional<QStringConverter::Encoding> utf16Of(const QByteArray& start);

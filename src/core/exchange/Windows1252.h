#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The code page's own letters in 0x80-0x9F, by code point; the rest of its
// upper half is Latin-1.
const QHash<char32_t, char>& windows1252Letters();

// Bytes of that code page as text; the five bytes it leaves unassigned read
// as the Latin-1 controls of the same number.
QString fromWindows1252(const QByteArray& bytes);

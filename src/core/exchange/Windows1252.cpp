/*
 * Maps the 27 code points that Windows-1252 assigns in 0x80 to 0x9F to their bytes, and decodes
 * bytes with the reverse of that map. Any byte not in the map is taken as the code point of the
 * same number, which is Latin-1.
 */
#include "Windows1252.h"

const QHash<char32_t, char>& windows1252Letters() {
    static const QHash<char32_t, char> letters = {
        {0x20AC, '\x80'}, {0x201A, '\x82'}, {0x0192, '\x83'}, {0x201E, '\x84'}, {0x2026, '\x85'}, {0x2020, '\x86'},
        {0x2021, '\x87'}, {0x02C6, '\x88'}, {0x2030, '\x89'}, {0x0160, '\x8A'}, {0x2039, '\x8B'}, {0x0152, '\x8C'},
        {0x017D, '\x8E'}, {0x2018, '\x91'}, {0x2019, '\x92'}, {0x201C, '\x93'}, {0x201D, '\x94'}, {0x2022, '\x95'},
        {0x2013, '\x96'}, {0x2014, '\x97'}, {0x02DC, '\x98'}, {0x2122, '\x99'}, {0x0161, '\x9A'}, {0x203A, '\x9B'},
        {0x0153, '\x9C'}, {0x017E, '\x9E'}, {0x0178, '\x9F'}};
    return letters;
}

QString fromWindows1252(const QByteArray& bytes) {
    // The reverse map is built once, on the first call, from the same table, so the two directions
    // cannot differ.
    static const QHash<char, char32_t> byByte = [] {
        QHash<char, char32_t> table;
        for (auto it = windows1252Letters().cbegin(); it != windows1252Letters().cend(); ++it)
            table.insert(it.value(), it.key());
        return table;
    }();
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto it = byByte.constFind(byte);
        // The byte goes through quint8 first, so 0xE9 gives U+00E9 instead of a sign-extended
        // negative char.
        text.append(it != byByte.constEnd() ? QChar(char16_t(*it)) : QChar(char16_t(quint8(byte))));
    }
    return text;
}

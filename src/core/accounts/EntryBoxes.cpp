/*
 * Decides, key by key, whether typing a character into a numeric box goes through, is quietly
 * dropped, or beeps, judged from the current text and caret and the locale's signs.
 */
#include "EntryBoxes.h"

KeyVerdict numericKeyVerdict(QChar key, const QString& text, int caret, int decimals, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (key == QChar(8))
        return KeyVerdict::Pass;
    if (key == QLatin1Char('-') || QString(key) == locale.negativeSign()) {
        if (text.contains(QLatin1Char('-')) || text.contains(locale.negativeSign()))
            return KeyVerdict::Beep;
        // A minus anywhere but at the start is dropped without a beep.
        return caret == 0 ? KeyVerdict::Pass : KeyVerdict::Swallow;
    }
    if (QString(key) == point)
        return text.contains(point) || decimals == 0 ? KeyVerdict::Beep : KeyVerdict::Pass;
    // A group separator is refused only to the right of the decimal point.
    if (QString(key) == group)
        return text.contains(point) && caret > text.indexOf(point) ? KeyVerdict::Beep : KeyVerdict::Pass;
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        const qsizetype at = text.indexOf(point);
        // With decimals 2, text "12.34" and caret 5: 5 - 2 - 1 = 2 >= 2, so the key beeps.
        const bool full = at >= 0 && caret > at && text.size() - at - point.size() >= decimals;
        return full ? KeyVerdict::Beep : KeyVerdict::Pass;
    }
    return KeyVerdict::Beep;
}

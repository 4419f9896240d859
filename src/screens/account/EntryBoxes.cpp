/*
 * Checks keystrokes and reads the text of the amount and percent boxes, so that what a box lets
 * through and the Money value read from it agree.
 */
#include "EntryBoxes.h"

KeyVerdict numericKeyVerdict(QChar key, const QString& text, int caret, int decimals) {
    if (key == QChar(8))
        return KeyVerdict::Pass;
    if (key == QLatin1Char('-')) {
        if (text.contains(QLatin1Char('-')))
            return KeyVerdict::Beep;
        // A minus anywhere but the start is dropped without a beep.
        return caret == 0 ? KeyVerdict::Pass : KeyVerdict::Swallow;
    }
    if (key == QLatin1Char('.'))
        return text.contains(QLatin1Char('.')) ? KeyVerdict::Beep : KeyVerdict::Pass;
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        // point is where the point stands when exactly decimals digits follow it. For "12.34" with
        // 2 decimals it is 2, so a digit beeps with the caret after the point and passes before
        // it.
        const qsizetype point = text.size() - decimals - 1;
        const bool full = text.size() >= 3 && point >= 0 && text.at(point) == QLatin1Char('.') &&
                          caret >= text.indexOf(QLatin1Char('.')) + 1;
        return full ? KeyVerdict::Beep : KeyVerdict::Pass;
    }
    return KeyVerdict::Beep;
}

std::optional<Money> amountOfBox(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t.isEmpty() || t == QLatin1String("-"))
        return Money();
    // ".5" becomes "0.5" and "-.5" becomes "-0.5" before parsing.
    if (t.startsWith(QLatin1String("-.")))
        t.insert(1, QLatin1Char('0'));
    else if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    return Money::parse(t);
}

bool isBlankOrZero(const QString& text) {
    const std::optional<Money> amount = amountOfBox(text);
    return !amount || amount->units() == 0;
}

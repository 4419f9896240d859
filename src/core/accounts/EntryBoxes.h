#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// What a key typed into an amount or percent box does.
enum class KeyVerdict { Pass, Swallow, Beep };

// Lets through digits, the locale's group separator, one leading minus, one
// decimal point and at most `decimals` digits after it at the end of the
// text; Backspace always passes. Whether the whole text is a number is
// checked when it is used.
KeyVerdict numericKeyVerdict(QChar key, const QString& text, int caret, int decimals,
                             const QLocale& locale = QLocale());
